/*
 * Builds the display texts for dates, money, phones, counts and durations in Russian or English.
 * The date functions first convert to local time, then take names from constant tables through a
 * bounds-checked lookup, and the longer texts are put together from the shorter ones. Nothing is
 * kept between calls, and the current moment, where it matters, is passed in by the caller.
 */
#include "core/format.h"

#include "core/values.h"

#include <array>
#include <cmath>

namespace {

using Names12 = std::array<QStringView, 12>;
using Names7 = std::array<QStringView, 7>;

// The genitive follows a day number, as in "5 марта"; the nominative table below serves headings
// where the month stands without a day.
constexpr Names12 kRuGenitive = {
    u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня",
    u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
constexpr Names12 kRuNominative = {
    u"Январь", u"Февраль", u"Март", u"Апрель", u"Май", u"Июнь",
    u"Июль", u"Август", u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
constexpr Names12 kRuShort = {
    u"янв", u"фев", u"мар", u"апр", u"мая", u"июн",
    u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
constexpr Names12 kEnMonth = {
    u"January", u"February", u"March", u"April", u"May", u"June",
    u"July", u"August", u"September", u"October", u"November", u"December"};
constexpr Names7 kRuWeekday = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};
constexpr Names7 kEnWeekday = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};

// names[index - 1]; empty for an index out of range (an invalid date gives 0).
template <std::size_t N>
QString pick(const std::array<QStringView, N>& names, int index)
{
    // Checked before the subtraction, since an index of 0 would wrap to a huge unsigned value.
    if (index < 1 || static_cast<std::size_t>(index) > N)
        return {};
    return names[static_cast<std::size_t>(index - 1)].toString();
}

QDate localDate(const QDateTime& t)
{
    // The conversion must come before taking the date: at UTC+6, 20:00 UTC already belongs to the
    // next local day.
    return t.toLocalTime().date();
}

} // namespace

QString two(qint64 n)
{
    QString s = QString::number(n);
    if (s.size() < 2)
        s.prepend(u'0');
    return s;
}

QString timeText(const QDateTime& t)
{
    const QTime time = t.toLocalTime().time();
    return two(time.hour()) + u':' + two(time.minute());
}

QString dateText(const QDateTime& t, bool russian)
{
    const QDate d = localDate(t);
    const QString day = QString::number(d.day());
    if (russian)
        return day + u' ' + pick(kRuGenitive, d.month());
    return pick(kEnMonth, d.month()) + u' ' + day;
}

QString dateTimeText(const QDateTime& t, bool russian)
{
    return dateText(t, russian) + QStringLiteral(", ") + timeText(t);
}

QString shortDateText(const QDateTime& t, bool russian)
{
    const QDate d = localDate(t);
    const QString day = QString::number(d.day());
    if (russian)
        return day + u' ' + pick(kRuShort, d.month());
    // The English short form is cut from the full name, "September" to "Sep"; Russian needs its
    // own table because "мая" is not a plain cut of "Май".
    return pick(kEnMonth, d.month()).left(3) + u' ' + day;
}

QString monthYearText(const QDateTime& t, bool russian)
{
    const QDate d = localDate(t);
    return pick(russian ? kRuNominative : kEnMonth, d.month()) + u' ' + QString::number(d.year());
}

QString weekdayText(const QDateTime& t, bool russian)
{
    return pick(russian ? kRuWeekday : kEnWeekday, localDate(t).dayOfWeek());
}

QString relativeDay(const QDateTime& t, bool russian, const QDateTime& now)
{
    const QDate day = localDate(t);
    const QDate today = localDate(now);
    // Calendar days, so that a 23- or 25-hour day still counts as one.
    if (day.isValid() && today.isValid()) {
        // Counted from today to the day, so positive values lie in the future.
        switch (today.daysTo(day)) {
        case 0:
            return russian ? QStringLiteral(u"Сегодня") : QStringLiteral(u"Today");
        case 1:
            return russian ? QStringLiteral(u"Завтра") : QStringLiteral(u"Tomorrow");
        case -1:
            return russian ? QStringLiteral(u"Вчера") : QStringLiteral(u"Yesterday");
        default:
            break;
        }
    }
    // Reached by days further away and by invalid dates, for which the month and weekday names
    // come out empty.
    return dateText(t, russian) + QStringLiteral(", ") + weekdayText(t, russian).toLower();
}

QDateTime startOfDay(const QDateTime& t)
{
    return localDate(t).startOfDay();
}

bool sameDay(const QDateTime& a, const QDateTime& b)
{
    return localDate(a) == localDate(b);
}

QString money(qint64 amount)
{
    // The unsigned magnitude is exact for the most negative amount too.
    const quint64 magnitude =
        amount < 0 ? quint64(0) - static_cast<quint64>(amount) : static_cast<quint64>(amount);
    const QString digits = QString::number(magnitude);
    QString out;
    // Room for the digits, one space per three of them, the sign and the unit.
    out.reserve(digits.size() + digits.size() / 3 + 6);
    if (amount < 0)
        out.append(u'-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes where the digits left form whole groups: in 1234567 before the 2 (six left)
        // and the 5 (three left). The test on i keeps 123 from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(u' ');
        out.append(digits[i]);
    }
    out.append(u" сом");
    return out;
}

QString shortMoney(qint64 amount)
{
    // Negative amounts end here too and are never shortened: -5000 stays "-5000".
    if (amount < 1000)
        return QString::number(amount);
    const double x = static_cast<double>(amount) / 1000.0;
    // From ten thousand on the figure is rounded to whole thousands, halves upwards: 12 500 gives
    // "13к". Below that one decimal is kept, so 1000 gives "1.0к".
    if (x >= 10.0)
        return QString::number(std::llround(x)) + u'к';
    return QString::number(x, 'f', 1) + u'к';
}

QString phoneText(const QString& phone)
{
    const QString digits = digitsOf(phone);
    if (digits.size() < 10)
        return phone;
    // Whatever precedes the last nine digits is the country code, so its length may vary: twelve
    // digits leave three for it, ten leave one.
    const qsizetype code = digits.size() - 9;
    return u'+' + digits.left(code) + u' ' + digits.mid(code, 3) + u' ' + digits.mid(code + 3, 3)
        + u' ' + digits.mid(code + 6, 3);
}

PluralForm russianPlural(qint64 n)
{
    // Negating in unsigned arithmetic keeps the most negative count from overflowing.
    const quint64 m = n < 0 ? 0 - quint64(n) : quint64(n);
    const quint64 lastTwo = m % 100;
    const quint64 last = m % 10;
    // The teens are tested before the last digit, or 12 would count as few and 11 as one. The last
    // two digits matter, so 112 is many as well, while 22 passes on and is few.
    if (lastTwo >= 11 && lastTwo <= 14)
        return PluralForm::many;
    if (last == 1)
        return PluralForm::one;
    if (last >= 2 && last <= 4)
        return PluralForm::few;
    return PluralForm::many;
}

PluralForm englishPlural(qint64 n) { return n == 1 || n == -1 ? PluralForm::one : PluralForm::other; }

QString plural(qint64 n, bool russian, const QString& one, const QString& few, const QString& many,
               const QString& enOne, const QString& enOther)
{
    if (!russian)
        return englishPlural(n) == PluralForm::one ? enOne : enOther;
    switch (russianPlural(n)) {
    case PluralForm::one:
        return one;
    case PluralForm::few:
        return few;
    // Takes in many; russianPlural does not return other.
    default:
        return many;
    }
}

QString durationText(int minutes, bool russian)
{
    const QString minuteUnit = russian ? QStringLiteral(" мин") : QStringLiteral(" min");
    // Negative lengths also end here and are shown in minutes: -90 gives "-90 min".
    if (minutes < 60)
        return QString::number(minutes) + minuteUnit;
    const int rest = minutes % 60;
    QString out = QString::number(minutes / 60) + (russian ? QStringLiteral(" ч") : QStringLiteral("h"));
    // The Russian unit brings its own leading space, while English hours use a bare "m": 90 gives
    // "1 ч 30 мин" or "1h 30m".
    if (rest >= 1)
        out += u' ' + QString::number(rest) + (russian ? minuteUnit : QStringLiteral("m"));
    return out;
}
