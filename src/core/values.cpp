/*
 * Turns phone numbers and ISO-8601 text into forms that can be compared and computed with. Both
 * phone functions apply the same country-code rule, so a change to one must be made in the other.
 * The date readers lead to one template that works on UTF-16 units or ASCII bytes without copying,
 * tries a fixed-position reading first and falls back to a tolerant one. Instants with an offset
 * are reduced to UTC milliseconds and then made local, through a per-day offset cache when the
 * caller passes one.
 */
#include "core/values.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <ctime>
#include <type_traits>


QString digitsOf(const QString& phone)
{
    // The digits go in after room for the country code, which a local number then takes.
    QString d(phone.size() + 3, Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(d.data());
    char16_t* out = start + 3;
    for (const QChar c : phone) {
        if (c >= u'0' && c <= u'9')
            *out++ = c.unicode();
    }
    const qsizetype n = out - (start + 3);
    qsizetype from = 3;
    // The code is written to end just before the nine local digits. With ten digits it starts one
    // place later and overwrites the leading 0, so 0555123456 and 555123456 both give
    // 996555123456.
    if (n == 9 || (n == 10 && start[3] == u'0'))
        from = n == 9 ? 0 : 1;
    if (from < 3) {
        start[from] = u'9';
        start[from + 1] = u'9';
        start[from + 2] = u'6';
    }
    return QString(reinterpret_cast<const QChar*>(start + from), (start + 3 + n) - (start + from));
}

std::optional<qint64> digitsKey(QStringView phone)
{
    // The key is value × 32 + count. Seventeen digits stay below 3.2 × 10^18 and fit in qint64,
    // while eighteen could overflow it.
    constexpr int most = 17;
    qint64 value = 0;
    int count = 0;
    bool leadingZero = false;
    for (const QChar c : phone) {
        if (c < u'0' || c > u'9')
            continue;
        // The number itself loses a leading zero, so it is remembered here for the ten-digit rule
        // below.
        if (count == 0)
            leadingZero = c == u'0';
        if (++count > most)
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (count == 0)
        return std::nullopt;
    // A local number gets the country code, as digitsOf gives it.
    constexpr qint64 country = 996'000'000'000;
    if (count == 9 || (count == 10 && leadingZero)) {
        // The leading 0 of a ten-digit number added nothing to the value, so one addition serves
        // both lengths: 555123456 becomes 996555123456, with a count of 12.
        value += country;
        count = 12;
    }
    // The count takes the low five bits and keeps leading zeros apart: "12" gives 12 × 32 + 2 =
    // 386, and "012" gives 387.
    return value * 32 + count;
}

namespace {

// A text's UTF-16 units, or the bytes of an ASCII text (the same units), read in place.
template <typename Char>
class Units {
public:
    // Holds a pointer and a length without owning the text, which must outlive this object and the
    // parts cut from it. Indexing is unchecked, and mid() limits the length but not the start, so
    // callers test the size first.
    Units(const Char* p, qsizetype n) : m_p(p), m_n(n) {}
    qsizetype size() const { return m_n; }
    bool isEmpty() const { return m_n == 0; }
    // Going through the unsigned type keeps a byte above 127 from being sign-extended where char
    // is signed.
    char16_t operator[](qsizetype i) const { return char16_t(std::make_unsigned_t<Char>(m_p[i])); }
    Units mid(qsizetype from, qsizetype n) const { return Units(m_p + from, std::min(n, m_n - from)); }
    Units mid(qsizetype from) const { return Units(m_p + from, m_n - from); }
    Units left(qsizetype n) const { return Units(m_p, std::min(n, m_n)); }
    Units trimmed() const
    {
        qsizetype b = 0, e = m_n;
        while (b < e && QChar((*this)[b]).isSpace())
            ++b;
        while (e > b && QChar((*this)[e - 1]).isSpace())
            --e;
        return Units(m_p + b, e - b);
    }

private:
    const Char* m_p;
    qsizetype m_n;
};

// False for an empty text, so a caller that gets true has at least one digit to convert.
template <typename Char>
bool allDigits(Units<Char> s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
    }
    return true;
}

// Checks neither digits nor overflow: callers run allDigits first and pass at most four units.
template <typename Char>
int number(Units<Char> s)
{
    int n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        n = n * 10 + (s[i] - u'0');
    return n;
}

template <typename Char>
std::optional<QDate> parseDay(Units<Char> s)
{
    // YYYY-MM-DD
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const Units<Char> y = s.mid(0, 4), m = s.mid(5, 2), d = s.mid(8, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d))
        return std::nullopt;
    // QDate refuses days the calendar lacks, such as 2025-02-30.
    const QDate day(number(y), number(m), number(d));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// Milliseconds since the epoch of a UTC calendar date and time, by arithmetic: building a
// QTimeZone for every reading costs more than the rest of the parse.
qint64 utcMSecs(const QDate& day, const QTime& time)
{
    constexpr qint64 epochDay = 2440588; // 1970-01-01
    return (day.toJulianDay() - epochDay) * qint64(86400000) + time.msecsSinceStartOfDay();
}

QDateTime localAt(qint64 utcMSecs, LocalOffsets* local)
{
    return local ? local->at(utcMSecs) : QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::LocalTime);
}

// The forms servers send, "2025-03-05T06:00:00Z" or "2025-03-05T06:00:00+06:00", with or
// without three fraction digits, read in place at fixed positions; nullopt for any other text,
// which the full parse then reads (or refuses) as it reads all.
template <typename Char>
std::optional<qint64> utcMSecsOfPlainForm(Units<Char> s)
{
    // At least 20 units are needed so that position 19, the first after the seconds, can be read.
    const qsizetype n = s.size();
    if (n < 20 || s[4] != u'-' || s[7] != u'-' || s[10] != u'T' || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    // Digits are converted unchecked and any bad one clears this flag, so the numbers mean nothing
    // until the flag is tested, before the date is built.
    bool digitsOnly = true;
    const auto digit = [&](qsizetype i) {
        const char16_t c = s[i];
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
        return int(c) - int(u'0');
    };
    const auto two = [&](qsizetype i) { return digit(i) * 10 + digit(i + 1); };
    const int year = two(0) * 100 + two(2), month = two(5), day = two(8);
    const int hour = two(11), minute = two(14), second = two(17);
    qsizetype at = 19;
    int msec = 0;
    // The length test keeps position 23, just past three fraction digits, inside the text. Another
    // fraction length fails further down and goes to the full parse.
    if (s[at] == u'.' && n >= 24) {
        msec = digit(20) * 100 + two(21);
        at = 23;
    }
    int offset = 0; // seconds east of UTC
    if (s[at] != u'Z' || at + 1 != n) {
        if ((s[at] != u'+' && s[at] != u'-') || at + 6 != n || s[at + 3] != u':')
            return std::nullopt;
        const int oh = two(at + 1), om = two(at + 4);
        if (oh > 23 || om > 59)
            return std::nullopt;
        offset = (s[at] == u'-' ? -1 : 1) * (oh * 60 + om) * 60;
    }
    if (!digitsOnly)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The text gives the wall clock east of UTC, so the offset is subtracted: 06:00 at +06:00 is
    // midnight UTC.
    return utcMSecs(date, time) - qint64(offset) * 1000;
}

template <typename Char>
std::optional<QDateTime> parseIsoUnits(Units<Char> input, LocalOffsets* local)
{
    if (const auto plain = utcMSecsOfPlainForm(input))
        return localAt(*plain, local);
    const Units<Char> s = input.trimmed();
    const auto day = parseDay(s.left(10));
    if (!day)
        return std::nullopt;
    if (s.size() == 10)
        return QDateTime(*day, QTime(0, 0));
    if (s[10] != u'T' && s[10] != u't' && s[10] != u' ')
        return std::nullopt;
    // At least 11 units are left here: parseDay needed ten, and a length of exactly ten has
    // already returned.
    Units<Char> rest = s.mid(11);

    // HH:MM[:SS[.fraction]]
    if (rest.size() < 5 || rest[2] != u':' || !allDigits(rest.left(2)) || !allDigits(rest.mid(3, 2)))
        return std::nullopt;
    const int hour = number(rest.left(2));
    const int minute = number(rest.mid(3, 2));
    int second = 0, msec = 0;
    rest = rest.mid(5);
    if (!rest.isEmpty() && rest[0] == u':') {
        if (rest.size() < 3 || !allDigits(rest.mid(1, 2)))
            return std::nullopt;
        second = number(rest.mid(1, 2));
        rest = rest.mid(3);
        if (!rest.isEmpty() && (rest[0] == u'.' || rest[0] == u',')) {
            qsizetype n = 1;
            while (n < rest.size() && rest[n] >= u'0' && rest[n] <= u'9')
                ++n;
            const Units<Char> frac = rest.mid(1, n - 1);
            if (frac.isEmpty())
                return std::nullopt;
            // Missing digits count as zero and extra ones are dropped without rounding: ".5" gives
            // 500 and ".1239" gives 123.
            for (qsizetype i = 0; i < 3; ++i)
                msec = msec * 10 + (i < frac.size() ? frac[i] - u'0' : 0);
            rest = rest.mid(n);
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;

    if (rest.isEmpty())
        return QDateTime(*day, time); // no offset: local time
    if (rest.size() == 1 && (rest[0] == u'Z' || rest[0] == u'z'))
        return localAt(utcMSecs(*day, time), local);
    if (rest[0] != u'+' && rest[0] != u'-')
        return std::nullopt;
    const int sign = rest[0] == u'-' ? -1 : 1;
    rest = rest.mid(1);
    int oh = 0, om = 0;
    // Three offset forms are taken, as in +05:30, +0530 and +05. The first two give 5 × 3600 + 30
    // × 60 = 19800 seconds.
    if (rest.size() == 5 && rest[2] == u':' && allDigits(rest.left(2)) && allDigits(rest.mid(3, 2))) {
        oh = number(rest.left(2));
        om = number(rest.mid(3, 2));
    } else if (rest.size() == 4 && allDigits(rest)) {
        oh = number(rest.left(2));
        om = number(rest.mid(2, 2));
    } else if (rest.size() == 2 && allDigits(rest)) {
        oh = number(rest);
    } else {
        return std::nullopt;
    }
    if (oh > 23 || om > 59)
        return std::nullopt;
    const int offset = sign * (oh * 3600 + om * 60);
    return localAt(utcMSecs(*day, time) - qint64(offset) * 1000, local);
}

} // namespace

QDateTime LocalOffsets::at(qint64 utcMSecs)
{
    constexpr qint64 dayMSecs = 86400000;
    // Rounds down rather than toward zero, so one millisecond before the epoch falls in day -1,
    // not day 0.
    const qint64 day = utcMSecs / dayMSecs - (utcMSecs % dayMSecs < 0 ? 1 : 0);
    // Each slot holds one day, and days 64 apart replace each other. The stored day number tells
    // whether the slot is for this day; its initial minimum matches no day this division can give.
    Day& d = m_days[std::size_t(day) % m_days.size()];
    if (d.day != day) {
        // The offsets at the four midnights (UTC) around the day: offsets change at most once in
        // several days, so equal ones hold all through.
        const auto offsetAt = [](qint64 t) { return QDateTime::fromMSecsSinceEpoch(t, Qt::LocalTime).offsetFromUtc(); };
        d.day = day;
        d.offset = offsetAt((day - 1) * dayMSecs);
        d.steady = true;
        // Compares the midnights that start this day, the next and the one after with the one
        // before, and stops at the first difference.
        for (qint64 k = 0; k <= 2 && d.steady; ++k)
            d.steady = offsetAt((day + k) * dayMSecs) == d.offset;
    }
    // The offset may change close to this day, so the zone is asked for each instant.
    if (!d.steady)
        return QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::OffsetFromUTC, d.offset);
}

std::optional<QDateTime> parseIso(const QString& input, LocalOffsets* local)
{
    return parseIsoUnits(Units<char16_t>(QStringView(input).utf16(), input.size()), local);
}

QDateTime parseDate(const QJsonValue& value, const QDateTime& now)
{
    return parseDateOrNull(value).value_or(now);
}

std::optional<QDateTime> parseDateOrNull(const QJsonValue& value, LocalOffsets* local)
{
    if (!value.isString())
        return std::nullopt;
    return parseIso(value.toString(), local);
}

QDateTime parseDate(const jv::Value& value, const QDateTime& now)
{
    return parseDateOrNull(value).value_or(now);
}

std::optional<QDateTime> parseDateOrNull(const jv::Value& value, LocalOffsets* local)
{
    if (!value.isString())
        return std::nullopt;
    // An ASCII text is read from the reply's bytes, without a QString.
    const jv::Document::Node& n = value.document()->node(value.index());
    // The node's position and length point into the document's own bytes, so the document must
    // stay alive during the parse.
    if (n.flags & jv::Document::Ascii)
        return parseIsoUnits(Units<char>(value.document()->data() + n.at, n.length), local);
    return parseIso(value.toString(), local);
}

QString toUtcIso(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QString dateKey(const QDate& d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString dateKey(const QDateTime& day)
{
    // The day is taken after conversion, so 20:00 UTC on 5 March falls on 6 March in a zone at
    // +06:00.
    return dateKey(day.toLocalTime().date());
}

void pinLocalTimeZone()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    // The leading colon makes the C library read the value as a file name, and tzset applies it at
    // once. This changes the environment of the whole process, so it belongs before other threads
    // that may read it.
    qputenv("TZ", ":/etc/localtime");
    tzset();
#endif
}
