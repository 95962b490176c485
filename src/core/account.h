#pragma once

// The signed-in user, as kept in local storage.

#include "core/read_context.h"
#include "core/salon.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

struct Account {
    QString phone;
    QString name;
    // Bearer token of the session.
    std::optional<QString> token;
    // Business role; nullopt for none (also for an unknown name).
    std::optional<SalonRole> role;
    // Id of the home place.
    std::optional<QString> salonId;
    bool workMode = false;

    // Fails when "phone" is missing or not text.
    static Account fromJson(const QJsonObject& json, const ReadContext& ctx);
    // "phone", "name", "token", "role" (wire name), "salonId", "workMode"; absent values as null.
    QJsonObject toJson() const;

    bool operator==(const Account&) const = default;
};
