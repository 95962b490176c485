#pragma once

// Texts shown on every screen for dates, times, money and phone numbers, in Russian or English.
// Pure functions: date-time arguments are read through their local calendar fields.

#include <QtCore/QDateTime>
#include <QtCore/QString>

// Decimal text of n, left-padded with "0" to at least two characters: 05, 12, 123, -5.
QString two(qint64 n);

// 24-hour clock: 09:05.
QString timeText(const QDateTime& t);
// Day and month without a year: "5 марта" / "March 5".
QString dateText(const QDateTime& t, bool russian);
// dateText, ", ", timeText: "5 марта, 09:05" / "March 5, 09:05".
QString dateTimeText(const QDateTime& t, bool russian);
// Short month: "5 мар" / "Mar 5" (May is "мая" in Russian).
QString shortDateText(const QDateTime& t, bool russian);
// Month heading: "Март 2025" / "March 2025".
QString monthYearText(const QDateTime& t, bool russian);
// "Пн" … "Вс" / "Mon" … "Sun".
QString weekdayText(const QDateTime& t, bool russian);

// "Сегодня"/"Today", "Завтра"/"Tomorrow", "Вчера"/"Yesterday" by calendar days from `now`;
// otherwise "5 марта, ср" / "March 5, wed".
QString relativeDay(const QDateTime& t, bool russian, const QDateTime& now);

// Local start of t's calendar day (00:00, or the first valid time if midnight is skipped).
QDateTime startOfDay(const QDateTime& t);
// Same local calendar day.
bool sameDay(const QDateTime& a, const QDateTime& b);

// Whole som in groups of three: "1 234 567 сом", "-1 500 сом".
QString money(qint64 amount);
// Compact figure: below 1000 the plain number; "1.5к" below 10 000; "13к" from there on.
QString shortMoney(qint64 amount);

// "+996 555 123 456": the last nine digits in three groups after the country code; the input
// unchanged when it has fewer than ten digits (after digitsOf adds a country code).
QString phoneText(const QString& phone);

// The grammatical number a count takes: Russian has one (1, 21, 101), few (2–4, 22–24) and many
// (0, 5–20, 25–30, 111–114); English has one (1) and other.
enum class PluralForm { one, few, many, other };
PluralForm russianPlural(qint64 n);
PluralForm englishPlural(qint64 n);
// The word for a count, in the language: plural(5, true, "запись", "записи", "записей", "booking",
// "bookings") is "записей". The sign of n does not matter.
QString plural(qint64 n, bool russian, const QString& one, const QString& few, const QString& many,
               const QString& enOne, const QString& enOther);

// A length in whole minutes: "45 мин" / "45 min" under an hour, else "1 ч 30 мин" / "1h 30m",
// the minutes left out when none remain ("1 ч" / "1h").
QString durationText(int minutes, bool russian);
