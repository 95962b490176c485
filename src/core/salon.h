#pragma once

// Places (salons, clinics, branches), their services and their staff, as the state reply
// sends them.

#include "core/industry.h"
#include "core/read_context.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <optional>

// A staff member's business role. The wire name of each is its own name.
namespace jv {
class Object;
}

enum class SalonRole { director, admin, master };

inline constexpr std::array<SalonRole, 3> allSalonRoles = {SalonRole::director, SalonRole::admin,
                                                          SalonRole::master};

QString wireName(SalonRole role);
// The role whose wire name equals the value; nullopt for unknown names, null and non-text values.
std::optional<SalonRole> salonRoleFrom(const QJsonValue& name);

struct Service {
    QString id;
    QString title;
    qint64 price = 0;
    IndustryRef industry;
    int duration = 60;
    int minMinutes = 60;
    int stepMinutes = 30;
    std::optional<int> maxMinutes;
    bool hourly = false;

    static Service fromJson(const QJsonObject& json, const ReadContext& ctx);
    static Service fromJson(const jv::Object& json, const ReadContext& ctx);

    // The price for a rental of `minutes` (default minMinutes): price × minutes ÷ 60 rounded
    // half away from zero for an hourly service, the plain price otherwise.
    qint64 priceFor(std::optional<int> minutes = std::nullopt) const;

    bool operator==(const Service&) const = default;
};

// Moves as bytes: a growing list reallocates rather than moving each record.
Q_DECLARE_TYPEINFO(Service, Q_RELOCATABLE_TYPE);

// One day's hours from the keys "open", "close", "breakStart", "breakEnd": each a clock time
// such as "10:00", or nullopt.
struct DayHours {
    std::optional<QString> open;
    std::optional<QString> close;
    std::optional<QString> breakStart;
    std::optional<QString> breakEnd;

    bool operator==(const DayHours&) const = default;
};

// Weekday key ("mon" … "sun") to the day's hours; null for an entry that was not an object.
using Schedule = QMap<QString, std::optional<DayHours>>;

struct Salon {
    QString id;
    QString name;
    Schedule schedule;
    IndustryRef industry;
    QString category;
    QString city;
    QString district;
    QString address;
    QString description;
    QMap<QString, QString> socials;
    double rating = 0;
    QString phone;
    double latitude = 42.8746;
    double longitude = 74.5698;
    QList<Service> services;
    QStringList photos;
    std::optional<QString> logo;
    QStringList togetherServices;
    std::optional<QString> networkId;
    std::optional<QDateTime> closedAt;
    bool hidden = false;
    bool listed = true;
    // A solo master's workspace (a single master without a team): the server's "solo" mark.
    bool solo = false;

    // `catalogue` maps service id to the catalogue's Service, built from the same reply.
    static Salon fromJson(const QJsonObject& json, const QHash<QString, Service>& catalogue,
                          const ReadContext& ctx);
    static Salon fromJson(const jv::Object& json, const QHash<QString, Service>& catalogue,
                          const ReadContext& ctx);

    // City and address (else district), empty parts dropped, joined by ", ".
    QString addressLine() const;
    // The lowest base price above 0 among the services; nullopt when none has one.
    std::optional<qint64> minPrice() const;
    bool isSolo() const { return solo; }

    bool operator==(const Salon&) const = default;
};

// Moves as bytes: a growing list reallocates rather than moving each record.
Q_DECLARE_TYPEINFO(Salon, Q_RELOCATABLE_TYPE);

struct Worker {
    QString id;
    QString name;
    QString phone;
    // Titles of the services the worker does (matched against Service::title).
    QStringList services;
    std::optional<QString> providerId;
    SalonRole salonRole = SalonRole::master;
    int experience = 0;
    std::optional<QString> avatar;
    QStringList photos;
    int payPercent = 40;
    qint64 payFixed = 0;

    // "id", else the "name" text; fails when neither is text.
    static Worker fromJson(const QJsonObject& json, const ReadContext& ctx);
    static Worker fromJson(const jv::Object& json, const ReadContext& ctx);

    bool operator==(const Worker&) const = default;
};

// Moves as bytes: a growing list reallocates rather than moving each record.
Q_DECLARE_TYPEINFO(Worker, Q_RELOCATABLE_TYPE);
