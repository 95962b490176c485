/*
 * Turns a place's schedule into a week indexed 0 to 6 from Monday, lets presets and the break
 * switch rewrite it, checks it and turns it back into JSON. weekOf and scheduleJson both take
 * their keys from dayKey, so reading and saving agree. Times stay texts in the week; wrongDay
 * compares them through minutes.
 */
#include "screens/staff/hours_logic.h"

#include "screens/staff/staff_texts.h"

#include <QtCore/QJsonValue>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace hours {

namespace {

const char* const keys[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

QJsonValue textOrNull(const std::optional<QString>& s)
{
    // A missing time becomes an explicit JSON null, not an empty string.
    return s ? QJsonValue(*s) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString dayKey(int day)
{
    // An index out of range falls to the nearest end: -1 gives "mon" and 9 gives "sun".
    return QString::fromLatin1(keys[std::clamp(day, 0, 6)]);
}

QString dayName(int day, bool ru)
{
    static const char16_t* const russian[7] = {u"Понедельник", u"Вторник", u"Среда",      u"Четверг",
                                               u"Пятница",     u"Суббота", u"Воскресенье"};
    static const char16_t* const english[7] = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                               u"Friday", u"Saturday", u"Sunday"};
    const int d = std::clamp(day, 0, 6);
    return QString::fromUtf16(ru ? russian[d] : english[d]);
}

Week weekOf(const Schedule& schedule)
{
    Week week;
    for (int d = 0; d < 7; ++d)
        week[size_t(d)] = schedule.value(dayKey(d), std::nullopt);
    return week;
}

int minutes(const std::optional<QString>& clock)
{
    const QString text = clock.value_or(u"0:0"_s);
    const qsizetype colon = text.indexOf(u':');
    // Without a colon the whole text is the hour, so "9" gives 540, while "9:30" gives 9 * 60 + 30
    // = 570.
    const QString h = colon < 0 ? text : text.left(colon);
    const QString m = colon < 0 ? QString() : text.mid(colon + 1);
    return h.trimmed().toInt() * 60 + m.trimmed().toInt();
}

QString clockText(int hour, int minute)
{
    return u"%1:%2"_s.arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

DayHours standardDay()
{
    return DayHours{u"10:00"_s, u"19:00"_s, std::nullopt, std::nullopt};
}

void apply(Week& week, Preset preset)
{
    for (int d = 0; d < 7; ++d) {
        // Counting from Monday as 0, Saturday is 5 and Sunday 6.
        const bool weekendDay = d >= 5;
        switch (preset) {
        case Preset::week:
            week[size_t(d)] = weekendDay ? std::nullopt : std::optional<DayHours>(standardDay());
            break;
        case Preset::all:
            week[size_t(d)] = standardDay();
            break;
        case Preset::weekend:
            if (weekendDay)
                week[size_t(d)] = std::nullopt;
            break;
        }
    }
}

void setBreak(DayHours& day, bool on)
{
    day.breakStart = on ? std::optional<QString>(u"13:00"_s) : std::nullopt;
    day.breakEnd = on ? std::optional<QString>(u"14:00"_s) : std::nullopt;
}

std::optional<QString> wrongDay(const Week& week, bool ru)
{
    for (int d = 0; d < 7; ++d) {
        const std::optional<DayHours>& day = week[size_t(d)];
        if (!day)
            continue;
        const int open = minutes(day->open);
        const int close = minutes(day->close);
        // Equal times fail too, and so do hours that run past midnight: 20:00 to 02:00 compares
        // 120 with 1200.
        if (close <= open)
            return dayName(d, ru) + u": "_s + txt::hours::closeAfterOpen(ru);
        // The start alone decides whether there is a break. A start of 13:00 without an end
        // compares 0 with 780 and is reported. A break may touch the opening or closing time:
        // 10:00 to 11:00 passes in a day from 10:00 to 19:00.
        if (day->breakStart) {
            const int from = minutes(day->breakStart);
            const int to = minutes(day->breakEnd);
            if (to <= from || from < open || to > close)
                return dayName(d, ru) + u": "_s + txt::hours::breakInside(ru);
        }
    }
    return std::nullopt;
}

QJsonObject scheduleJson(const Week& week)
{
    QJsonObject out;
    for (int d = 0; d < 7; ++d) {
        const std::optional<DayHours>& day = week[size_t(d)];
        if (!day) {
            out.insert(dayKey(d), QJsonValue(QJsonValue::Null));
            continue;
        }
        out.insert(dayKey(d), QJsonObject{{u"open"_s, textOrNull(day->open)},
                                          {u"close"_s, textOrNull(day->close)},
                                          {u"breakStart"_s, textOrNull(day->breakStart)},
                                          {u"breakEnd"_s, textOrNull(day->breakEnd)}});
    }
    return out;
}

} // namespace hours
