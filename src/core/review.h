#pragma once

// A client's review of a visit.

#include "core/read_context.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace jv {
class Object;
}

struct Review {
    QString id;
    QString providerId;
    // The reviewed booking.
    std::optional<QString> appointmentId;
    // The reviewed master; nullopt when the review names none.
    std::optional<QString> workerId;
    QStringList photos;
    QString clientName;
    int stars = 5;
    QString comment;
    QDateTime createdAt;

    static Review fromJson(const QJsonObject& json, const ReadContext& ctx);
    static Review fromJson(const jv::Object& json, const ReadContext& ctx);

    bool operator==(const Review&) const = default;
};

// Moves as bytes: a growing list reallocates rather than moving each record.
Q_DECLARE_TYPEINFO(Review, Q_RELOCATABLE_TYPE);
