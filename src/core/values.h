#pragma once

// Small value functions shared by every record: phone digits, times and day keys.

#include "core/json_view.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <array>
#include <limits>
#include <optional>

// The digits by which phone numbers are compared: ASCII digits only; a nine-digit local number
// and a ten-digit one with a leading 0 get the country code 996.
QString digitsOf(const QString& phone);
// The same digits packed into a number with their count: equal for two phones exactly when their
// digitsOf are. None for a phone without digits or with too many to pack.
std::optional<qint64> digitsKey(QStringView phone);

// Local time for the instants of one read, from one thread. A local-time QDateTime asks the C
// library for the zone each time it is made; here the zone is asked a few times per day met. On a
// day whose offset holds from the day before to the day after, a time carries that offset as a
// fixed one: its date, time and text are those of local time, and so is anything up to a day
// from it. Near a change of offset it is a local time.
class LocalOffsets {
public:
    QDateTime at(qint64 utcMSecs);

private:
    struct Day {
        qint64 day = std::numeric_limits<qint64>::min();
        int offset = 0;
        bool steady = false;
    };
    std::array<Day, 64> m_days{};
};

// ISO-8601 text to local time: date-time with "T" or a space, optional fraction (kept to
// milliseconds), "Z" or an offset; a date alone is local midnight. nullopt when unreadable. With
// `local`, a time with "Z" or an offset is made through it.
std::optional<QDateTime> parseIso(const QString& text, LocalOffsets* local = nullptr);

// Text that parses as ISO-8601 gives that time in local time; anything else gives `now`.
QDateTime parseDate(const QJsonValue& value, const QDateTime& now);
std::optional<QDateTime> parseDateOrNull(const QJsonValue& value, LocalOffsets* local = nullptr);
QDateTime parseDate(const jv::Value& value, const QDateTime& now);
std::optional<QDateTime> parseDateOrNull(const jv::Value& value, LocalOffsets* local = nullptr);

// UTC ISO-8601 with milliseconds and a trailing Z: 2025-03-05T06:00:00.000Z.
QString toUtcIso(const QDateTime& t);

// The local day as year-month-day, zero-padded: 2025-03-05, 0987-01-02.
QString dateKey(const QDateTime& day);
QString dateKey(const QDate& day);

// Every conversion to local time asks the C library for the zone; with TZ unset, glibc then
// checks /etc/localtime on every call, which makes reading a large state several times slower.
// Pinning TZ to that file once keeps the zone and drops the per-call check. Does nothing when TZ
// is already set or on systems without the file.
void pinLocalTimeZone();
