#pragma once

// The rules of the services screen and the service sheet, as pure functions: the steppers'
// bounds, reading the digit fields and the hourly members a saved service carries.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace services {

// A duration (or an hourly minimum) and an hourly step move by 15 minutes.
inline constexpr int stepMinutes = 15;
inline constexpr int leastMinutes = 15;
inline constexpr int longestDuration = 300;
inline constexpr int longestStep = 120;
// A money or minutes field takes at most this many digits, so every sum stays far from the
// 64-bit edge.
inline constexpr int maxDigits = 12;

// Minus is offered above the least value, plus below the largest; each moves by 15 from where the
// value is (a value off the 15-minute grid stays off it).
struct Stepper {
    int value = 0;
    bool canDecrease = false;
    bool canIncrease = false;
};
Stepper stepper(int value, int largest);

// The digits of a text, at most maxDigits of them: what a digit field keeps of any input.
QString digitsOnly(const QString& text);
// A digit field's number: 0 without digits.
qint64 numberOf(const QString& text);

// The hourly members of a saved service: {"hourly": false}, or {"hourly": true, "minMinutes",
// "stepMinutes", "maxMinutes"} with the maximum null when its field is empty.
QJsonObject rentalFields(bool hourly, int minimum, int step, const QString& maximum);

} // namespace services
