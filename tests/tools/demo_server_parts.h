/*
 * Turns request bodies into typed values and results into JSON replies, and builds the bookings
 * the seed starts with. The readers separate a missing field from a wrong one: an absent or null
 * key gives an empty value or nullopt, while a value of another kind throws BadInput. A throw
 * abandons the route midway, so a route should read its whole body before it changes any state.
 */
#pragma once

// What the demo server's files share: replies, the readers of request bodies and the seed's
// vocabulary.

#include "core/values.h"
#include "support/fake_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cmath>
#include <optional>

namespace demo {

using namespace Qt::StringLiterals;

inline constexpr int stepMinutes = 30;
inline constexpr int maxDays = 60;
inline constexpr qint64 editWindowSecs = 48 * 3600;

inline FakeReply ok(const QJsonValue& value)
{
    return FakeReply::json(200, value);
}

inline FakeReply fail(int status, const char* code)
{
    return FakeReply::json(status, QJsonObject{{u"error"_s, QString::fromLatin1(code)}});
}

// Thrown by the readers below for a value of the wrong kind; answered with 400 and its code.
struct BadInput {
    // Not owned: the pointer must outlive the throw, as a string literal does.
    const char* code;
};

// Missing, null and "" all come back empty, so a caller that requires a text has to check for that
// itself.
inline QString textOf(const QJsonObject& o, QLatin1StringView key, const char* code = "invalid_input")
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw BadInput{code};
    return v.toString();
}

// Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
inline std::optional<qint64> wholeOf(const QJsonObject& o, QLatin1StringView key, const char* code = "invalid_input")
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // The bound also keeps the cast below defined, since a double outside qint64's range must not
    // be converted.
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || std::fabs(v.toDouble()) > 1e12)
        throw BadInput{code};
    return qint64(std::trunc(v.toDouble()));
}

// One element that is not a text, null included, rejects the whole list; none is skipped.
inline QStringList textsOf(const QJsonObject& o, QLatin1StringView key, const char* code = "invalid_input")
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw BadInput{code};
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString())
            throw BadInput{code};
        out.append(e.toString());
    }
    return out;
}

// Takes no code from the caller: a value that is not a text and a text that doesn't parse both
// fail as invalid_time.
inline std::optional<QDateTime> timeOf(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw BadInput{"invalid_time"};
    const auto t = parseIso(v.toString());
    if (!t)
        throw BadInput{"invalid_time"};
    return t;
}

inline QString iso(const QDateTime& t)
{
    return toUtcIso(t);
}

// A clock that is no time of day, such as "24:00", gives an invalid QDateTime, so check isValid()
// before calculating with the result.
inline QDateTime at(const QDate& day, const QString& clock)
{
    const QTime t = QTime::fromString(clock, u"HH:mm"_s);
    return t.isValid() ? QDateTime(day, t) : QDateTime();
}

// Monday comes first, so a date's key is at dayOfWeek() - 1: Sunday, 7 in Qt, is at 6. Keep the
// order.
inline const QStringList weekdayKeys{u"mon"_s, u"tue"_s, u"wed"_s, u"thu"_s, u"fri"_s, u"sat"_s, u"sun"_s};
inline const QStringList statusNames{u"pendingApproval"_s, u"booked"_s,    u"pendingMove"_s,
                              u"moved"_s,           u"inProgress"_s, u"readyForPayment"_s,
                              u"completed"_s,       u"canceled"_s,   u"noShow"_s};
inline const QStringList roleNames{u"director"_s, u"admin"_s, u"master"_s};

// Any other status holds the time, including a request still pending approval and a completed
// visit; so does a booking with no status.
inline bool occupies(const QJsonObject& booking)
{
    const QString s = booking.value("status"_L1).toString();
    return s != u"canceled" && s != u"noShow";
}

// A seeded visit of one service, as the state lists bookings.
struct SeedVisit {
    const char* id;
    const char* place;
    const char* serviceId;
    QString master;
    QString client;
    QString phone;
    QDateTime start;
    const char* status;
    bool bookedByPlace;
};
// The single service is written twice, as a one-element serviceIds and as serviceId; a change to
// one must be made to the other. Fields such as promo or paidAmount are added by the seeder
// afterwards.
inline QJsonObject visitJson(const SeedVisit& v)
{
    return QJsonObject{{u"id"_s, QString::fromLatin1(v.id)},
                       {u"providerId"_s, QString::fromLatin1(v.place)},
                       {u"clientName"_s, v.client},
                       {u"clientPhone"_s, v.phone},
                       {u"serviceIds"_s, QJsonArray{QString::fromLatin1(v.serviceId)}},
                       {u"serviceId"_s, QString::fromLatin1(v.serviceId)},
                       {u"startAt"_s, iso(v.start)},
                       {u"worker"_s, v.master},
                       {u"status"_s, QString::fromLatin1(v.status)},
                       {u"reviewable"_s, false},
                       {u"bookedByPlace"_s, v.bookedByPlace}};
}

// Sends an empty text as JSON null, so a reader sees "no value" instead of a blank name.
inline QJsonValue textOrNull(const QString& s)
{
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

} // namespace demo
