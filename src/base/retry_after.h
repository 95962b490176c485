#pragma once

// The pause an outside service asks for when it refuses (429 and the like): its Retry-After, a
// number of seconds or an HTTP date, else a minute, and never more than an hour. The map tiles and
// the geocoder honour it alike.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <algorithm>
#include <optional>

namespace retry_after {

inline constexpr qint64 defaultMs = 60000;
inline constexpr qint64 atMostMs = 3600 * 1000;

// The wait a Retry-After value asks for, in ms from `now` and cut to atMostMs; none when it is
// neither a number of seconds nor a date ("Wed, 05 Mar 2025 10:00:30 GMT").
inline std::optional<qint64> read(const QByteArray& value, const QDateTime& now)
{
    const QByteArray v = value.trimmed();
    bool isNumber = false;
    const qint64 seconds = v.toLongLong(&isNumber);
    if (isNumber)
        return seconds < 0 ? std::nullopt : std::optional<qint64>(std::min(seconds, atMostMs / 1000) * 1000);
    QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(v), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (!at.isValid())
        return std::nullopt;
    at.setTimeSpec(Qt::UTC);
    return std::clamp(now.msecsTo(at), qint64(0), atMostMs);
}

// The pause a refusal asks for: its Retry-After, else defaultMs.
inline qint64 pauseMs(const QByteArray& value, const QDateTime& now)
{
    return read(value, now).value_or(defaultMs);
}

} // namespace retry_after
