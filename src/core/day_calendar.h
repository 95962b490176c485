#pragma once

// A place's day as the server's calendar gives it: whether it works, its working hours and the
// free windows of each master, read into FreeWindow records for the schedule.

#include "core/booking.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <optional>

struct DayCalendar {
    // The place does not work that day ("closed" exactly true).
    bool closed = false;
    // "workingHours": "open", "close", "breakStart", "breakEnd" as hours:minutes texts.
    std::optional<QJsonObject> hours;
    // In reply order: the masters in the order of "workers", each one's windows in the order sent;
    // the place's own windows (no name) when "workers" is missing or empty.
    QList<FreeWindow> windows;
};

// The reply read at `now`: each start moved up to now and then to the next quarter hour, windows
// shorter than 30 minutes after that dropped. None for a reply of the wrong shape: "workers" not an
// array, a worker without a text "name", or an entry of "workers" or "freeWindows" that is not an
// object.
std::optional<DayCalendar> readDayCalendar(const QJsonObject& reply, const QDateTime& now);

// The number of windows a reply holds, to judge how long reading it takes.
qsizetype windowCount(const QJsonObject& reply);
