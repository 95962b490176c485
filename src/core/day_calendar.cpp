/*
 * Reads a server's day reply into a record of free windows that can still be used at a given
 * moment. Windows come from the workers when there are some, otherwise from the place itself, and
 * both ways go through addWindows, which shifts, filters and appends. A false from a helper means
 * a wrong shape and makes the whole reply unreadable, while a window that is merely too short is
 * skipped.
 */
#include "core/day_calendar.h"

#include "core/values.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 shortestWindowMinutes = 30;
constexpr int quarter = 15;

// The start on a quarter hour: a minute off the grid, or any seconds, go up to the next one.
QDateTime onQuarter(const QDateTime& t)
{
    const QTime time = t.time();
    if (time.minute() % quarter == 0 && time.second() == 0 && time.msec() == 0)
        return t;
    // 10:07 gives 15 and 10:15:20 gives 30. 10:50 gives 60, which addSecs carries into the next
    // hour, or into the next day after 23:45.
    const int minutes = (time.minute() / quarter) * quarter + quarter;
    return QDateTime(t.date(), QTime(time.hour(), 0)).addSecs(qint64(minutes) * 60);
}

// A present value that is not an array (null counts as missing) spoils the reply.
bool arrayOrMissing(const QJsonValue& v, QJsonArray& out)
{
    if (v.isUndefined() || v.isNull()) {
        out = {};
        return true;
    }
    if (!v.isArray())
        return false;
    out = v.toArray();
    return true;
}

bool addWindows(const QJsonValue& list, const std::optional<QString>& name, const QDateTime& now,
                QList<FreeWindow>& out)
{
    QJsonArray windows;
    if (!arrayOrMissing(list, windows))
        return false;
    for (const QJsonValue& w : std::as_const(windows)) {
        if (!w.isObject())
            return false;
        const QJsonObject o = w.toObject();
        QDateTime start = parseDate(o.value("startAt"_L1), now);
        const QDateTime end = parseDate(o.value("endAt"_L1), now);
        // Moving to now comes before the rounding, so a window already under way starts on a
        // quarter that is not past. At 10:07 a window of 09:00–10:40 starts at 10:15 and is
        // dropped, with 25 minutes left.
        if (start < now)
            start = now;
        start = onQuarter(start);
        if (start.secsTo(end) / 60 < shortestWindowMinutes)
            continue;
        out.append(FreeWindow{start, end, name});
    }
    return true;
}

} // namespace

std::optional<DayCalendar> readDayCalendar(const QJsonObject& reply, const QDateTime& now)
{
    DayCalendar day;
    const QJsonValue closed = reply.value("closed"_L1);
    day.closed = closed.isBool() && closed.toBool();
    const QJsonValue hours = reply.value("workingHours"_L1);
    if (hours.isObject())
        day.hours = hours.toObject();

    QJsonArray workers;
    if (!arrayOrMissing(reply.value("workers"_L1), workers))
        return std::nullopt;
    if (workers.isEmpty()) {
        if (!addWindows(reply.value("freeWindows"_L1), std::nullopt, now, day.windows))
            return std::nullopt;
        return day;
    }
    for (const QJsonValue& w : std::as_const(workers)) {
        const QJsonValue name = w.toObject().value("name"_L1);
        // toObject() on a non-object gives an empty object, so looking up the name before this
        // check does no harm.
        if (!w.isObject() || !name.isString())
            return std::nullopt;
        if (!addWindows(w.toObject().value("freeWindows"_L1), name.toString(), now, day.windows))
            return std::nullopt;
    }
    return day;
}

// Counts the windows before any filtering, and the place's own ones even when there are workers,
// so the result can exceed the number readDayCalendar returns. Values of the wrong type count as
// empty.
qsizetype windowCount(const QJsonObject& reply)
{
    qsizetype n = reply.value("freeWindows"_L1).toArray().size();
    for (const QJsonValue& w : reply.value("workers"_L1).toArray())
        n += w.toObject().value("freeWindows"_L1).toArray().size();
    return n;
}
