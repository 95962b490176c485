#pragma once

// The rules of the working-hours editor, as pure functions over a local copy of the week: the
// weekday table, reading clock texts, the standard day, the presets, the check that names the
// first wrong day, and the schedule object that is saved.

#include "core/salon.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <array>
#include <optional>

namespace hours {

// The seven days from Monday; a day off is none.
using Week = std::array<std::optional<DayHours>, 7>;

// "mon" … "sun".
QString dayKey(int day);
// "Понедельник" / "Monday" …
QString dayName(int day, bool ru);

// The days of a place's schedule (a missing or unreadable entry is a day off).
Week weekOf(const Schedule& schedule);
// Minutes since midnight of a clock text, hour and minute on either side of ":"; none counts as
// "0:0", and a part that is not a number as 0.
int minutes(const std::optional<QString>& clock);
// "09:05" of a time.
QString clockText(int hour, int minute);
// 10:00 to 19:00 without a break.
DayHours standardDay();

enum class Preset {
    week,    // Monday to Friday the standard day, the weekend off
    all,     // every day the standard day
    weekend, // Saturday and Sunday off, the rest as they are
};
void apply(Week& week, Preset preset);

// A working day's break switched on: 13:00 to 14:00; off: none.
void setBreak(DayHours& day, bool on);

// The first working day (Monday first) whose closing is not after its opening, or whose break is
// not inside its hours: its name, ": " and what is wrong; none for a valid week.
std::optional<QString> wrongDay(const Week& week, bool ru);

// {"schedule"-ready object}: all seven keys, a day off as null, a working day with its four
// members (a missing time as null).
QJsonObject scheduleJson(const Week& week);

} // namespace hours
