#pragma once

// An hours:minutes clock text, as the working hours hold it, to minutes of the day.

#include <QtCore/QString>

#include <optional>

// "10:30" → 630, "9" → 540, "10:xx" → 600 (a second piece that is not a number counts 0),
// "24:00" → 1440 and "10:75" → 675 (no range check). None for none, for a first piece that is
// not a decimal whole number (blanks around it and a sign are allowed) and for a result outside
// the range of int. Pieces after the second are ignored.
std::optional<int> clockMinutes(const std::optional<QString>& value);
