#pragma once

// Visits and the free times the server computes for booking, plus the small records the
// store and the workspace compute from them.

#include "base/booking_status.h"
#include "core/read_context.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <optional>

namespace jv {
class Object;
}

// Each state is sent and received under its own name.
QString wireName(BookingStatus status);
// The state whose name equals the value; booked for unknown names, null and non-text values.
BookingStatus statusFrom(const QJsonValue& name);
// The one wording of a state on screen, in Russian or English.
QString statusText(BookingStatus status, bool russian);

// A booking made offline and still in the queue has a local id until the server takes it.
bool isQueuedBookingId(const QString& bookingId);
// What such a booking shows in place of its state.
QString queuedBookingText(bool russian);

// One visit, or one part of a visit of several parts.
struct Booking {
    QString id;
    QString providerId;
    QString clientName;
    QString clientPhone;
    // "serviceIds"; when absent or empty, the single "serviceId" ("" when absent too).
    QStringList serviceIds;
    QDateTime startAt;
    // The master's name.
    std::optional<QString> worker;
    std::optional<QDateTime> actualStartAt;
    std::optional<QDateTime> actualEndAt;
    std::optional<qint64> paidAmount;
    std::optional<QJsonObject> promo;
    // "prepayment" → "amount".
    std::optional<qint64> prepaymentAmount;
    std::optional<QDateTime> askAgainAt;
    // Shared by the parts of one visit.
    std::optional<QString> groupId;
    // Booked minutes of an hourly service.
    std::optional<int> rentalMinutes;
    BookingStatus status = BookingStatus::booked;
    bool reviewable = false;
    bool clientLate = false;
    bool bookedByPlace = false;

    static Booking fromJson(const QJsonObject& json, const ReadContext& ctx);
    static Booking fromJson(const jv::Object& json, const ReadContext& ctx);

    bool operator==(const Booking&) const = default;
};

// Moves as bytes: a growing list reallocates rather than moving each record.
Q_DECLARE_TYPEINFO(Booking, Q_RELOCATABLE_TYPE);

// One part of a planned visit of several services.
struct PlanPart {
    QStringList serviceIds;
    // The master's name.
    QString worker;
    QDateTime startAt;
    QDateTime endAt;

    static PlanPart fromJson(const QJsonObject& json, const ReadContext& ctx);

    bool operator==(const PlanPart&) const = default;
};

// One start time of a day.
struct Slot {
    QDateTime startAt;
    bool available = false;
    // Names of the masters free at that time.
    QStringList workers;
    // nullopt when the reply carries no plan; an empty plan stays empty.
    std::optional<QList<PlanPart>> plan;

    static Slot fromJson(const QJsonObject& json, const ReadContext& ctx);

    bool operator==(const Slot&) const = default;
};

// The free times of one day.
struct SlotsDay {
    // Day key, year-month-day.
    QString date;
    bool closed = false;
    QList<Slot> slots;

    static SlotsDay fromJson(const QJsonObject& json, const ReadContext& ctx);

    bool operator==(const SlotsDay&) const = default;
};

// A free window of a place on one day, as the day calendar gives it (core/day_calendar.h).
struct FreeWindow {
    QDateTime start;
    QDateTime end;
    // The free master's full name, or nullopt for a window of the place without a master.
    std::optional<QString> name;

    bool operator==(const FreeWindow&) const = default;
};

// A client's visits at a place.
struct ClientHistory {
    int total = 0;
    int completed = 0;
    int noShows = 0;
    int canceled = 0;
    // Start of the latest completed visit.
    std::optional<QDateTime> lastVisit;

    bool operator==(const ClientHistory&) const = default;
};

// The outcome of a booking request.
enum class SubmitResult { confirmed, rejected, offline };
