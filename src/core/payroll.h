#pragma once

// Saved monthly payouts of masters, and a master's computed pay for one month.

#include "core/booking.h"
#include "core/read_context.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace jv {
class Object;
}

struct Payroll {
    QString id;
    std::optional<QString> providerId;
    std::optional<QString> workerId;
    // The month, year-month.
    QString period;
    qint64 revenue = 0;
    int completedBookings = 0;
    int percent = 0;
    qint64 fixed = 0;
    qint64 bonus = 0;
    qint64 penalty = 0;
    qint64 payout = 0;
    QString comment;
    QDateTime createdAt;

    static Payroll fromJson(const QJsonObject& json, const ReadContext& ctx);
    static Payroll fromJson(const jv::Object& json, const ReadContext& ctx);

    bool operator==(const Payroll&) const = default;
};

// Moves as bytes: a growing list reallocates rather than moving each record.
Q_DECLARE_TYPEINFO(Payroll, Q_RELOCATABLE_TYPE);

struct PayrollLine {
    Worker worker;
    // The completed bookings of the month.
    QList<Booking> bookings;
    qint64 revenue = 0;
    // payPercent × revenue ÷ 100 (whole division) plus payFixed.
    qint64 due = 0;
    // The payout already saved for that worker and month.
    std::optional<Payroll> payroll;

    bool operator==(const PayrollLine&) const = default;
};
