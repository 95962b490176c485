/*
 * Checks free functions that turn dates, amounts, phone numbers, counts and durations into Russian
 * or English text, along with a few helpers for calendar days. Each _data slot fills a table, and
 * QtTest runs the slot of the same name once per row. Date rows depend on the process's local
 * zone, so initTestCase fixes it at UTC+6 before the first of them. One test puts Berlin over that
 * zone for its own length to get days of 23 and 25 hours.
 */
#include "core/format.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "support/local_zone.h"

#include <ctime>
#include <limits>

namespace {

// Local time in the zone in force. Without an hour it is noon, well away from both ends of the
// day.
QDateTime at(int y, int mo, int d, int h = 12, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// The same fields read as UTC. From 18:00 on, the local date in UTC+6 is already the next day,
// which is what several rows below turn on.
QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}


} // namespace

class TestFormat : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalZone> m_zone;

private Q_SLOTS:
    void initTestCase()
    {
        // UTC+6 all year, as under ctest; the local-field cases below rely on it.
        m_zone = std::make_unique<LocalZone>("Asia/Bishkek");
        // If the zone did not take effect, this fails here and QtTest runs none of the tests,
        // instead of reporting many wrong dates.
        QCOMPARE(at(2025, 3, 5).offsetFromUtc(), 6 * 3600);
    }
    // The zone object has to live until the last test has run, which is why it is a member and not
    // a local of initTestCase.
    void cleanupTestCase() { m_zone.reset(); }

    // Padding is to two characters, not two digits: longer numbers are left whole, and a minus
    // sign counts as a character.
    void two_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::addRow("0") << qint64(0) << QStringLiteral("00");
        QTest::addRow("5") << qint64(5) << QStringLiteral("05");
        QTest::addRow("9") << qint64(9) << QStringLiteral("09");
        QTest::addRow("10") << qint64(10) << QStringLiteral("10");
        QTest::addRow("12") << qint64(12) << QStringLiteral("12");
        QTest::addRow("123") << qint64(123) << QStringLiteral("123");
        QTest::addRow("-5 already two characters") << qint64(-5) << QStringLiteral("-5");
        QTest::addRow("-12") << qint64(-12) << QStringLiteral("-12");
    }
    void two()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        // The slot has the same name as the function under test and hides it inside the class. The
        // leading :: reaches the free function; without it the slot would be called. The same goes
        // for the other slots below that use it.
        QCOMPARE(::two(n), expected);
    }

    void timeText_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QString>("expected");
        QTest::addRow("9:05") << at(2025, 3, 5, 9, 5) << QStringLiteral("09:05");
        QTest::addRow("23:59") << at(2025, 3, 5, 23, 59) << QStringLiteral("23:59");
        QTest::addRow("midnight") << at(2025, 3, 5, 0, 0) << QStringLiteral("00:00");
        // One millisecond before 12:31 must still read 12:30.
        QTest::addRow("seconds dropped, not rounded")
            << QDateTime(QDate(2025, 3, 5), QTime(12, 30, 59, 999)) << QStringLiteral("12:30");
        // 03:05 UTC plus 6 hours is 09:05.
        QTest::addRow("utc shown in local time") << utc(2025, 3, 5, 3, 5) << QStringLiteral("09:05");
    }
    void timeText()
    {
        QFETCH(QDateTime, t);
        QFETCH(QString, expected);
        QCOMPARE(::timeText(t), expected);
    }

    // One moment is put through five functions, so a row also shows that they agree on the local
    // day.
    void dates_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("monthYear");
        QTest::addColumn<QString>("weekday");

        // Russian needs two forms of the month: genitive after a day number, nominative in front
        // of a year.
        QTest::addRow("5 March ru") << at(2025, 3, 5, 9, 5) << true << QStringLiteral(u"5 марта")
                                    << QStringLiteral(u"5 марта, 09:05") << QStringLiteral(u"5 мар")
                                    << QStringLiteral(u"Март 2025") << QStringLiteral(u"Ср");
        QTest::addRow("5 March en") << at(2025, 3, 5, 9, 5) << false << QStringLiteral("March 5")
                                    << QStringLiteral("March 5, 09:05") << QStringLiteral("Mar 5")
                                    << QStringLiteral("March 2025") << QStringLiteral("Wed");
        // Midnight belongs to the day it begins. The short form of May is the genitive too, so it
        // equals the full one.
        QTest::addRow("1 May ru") << at(2025, 5, 1, 0, 0) << true << QStringLiteral(u"1 мая")
                                  << QStringLiteral(u"1 мая, 00:00") << QStringLiteral(u"1 мая")
                                  << QStringLiteral(u"Май 2025") << QStringLiteral(u"Чт");
        QTest::addRow("1 May en") << at(2025, 5, 1, 0, 0) << false << QStringLiteral("May 1")
                                  << QStringLiteral("May 1, 00:00") << QStringLiteral("May 1")
                                  << QStringLiteral("May 2025") << QStringLiteral("Thu");
        QTest::addRow("31 May ru") << at(2025, 5, 31, 23, 59) << true << QStringLiteral(u"31 мая")
                                   << QStringLiteral(u"31 мая, 23:59") << QStringLiteral(u"31 мая")
                                   << QStringLiteral(u"Май 2025") << QStringLiteral(u"Сб");
        QTest::addRow("31 December ru") << at(2025, 12, 31, 23, 59) << true << QStringLiteral(u"31 декабря")
                                        << QStringLiteral(u"31 декабря, 23:59") << QStringLiteral(u"31 дек")
                                        << QStringLiteral(u"Декабрь 2025") << QStringLiteral(u"Ср");
        QTest::addRow("31 December en") << at(2025, 12, 31, 23, 59) << false << QStringLiteral("December 31")
                                        << QStringLiteral("December 31, 23:59") << QStringLiteral("Dec 31")
                                        << QStringLiteral("December 2025") << QStringLiteral("Wed");
        QTest::addRow("Sunday ru") << at(2025, 3, 9, 18, 30) << true << QStringLiteral(u"9 марта")
                                   << QStringLiteral(u"9 марта, 18:30") << QStringLiteral(u"9 мар")
                                   << QStringLiteral(u"Март 2025") << QStringLiteral(u"Вс");
        QTest::addRow("Sunday en") << at(2025, 3, 9, 18, 30) << false << QStringLiteral("March 9")
                                   << QStringLiteral("March 9, 18:30") << QStringLiteral("Mar 9")
                                   << QStringLiteral("March 2025") << QStringLiteral("Sun");
        // 20:30 UTC on 28 February is 02:30 on 1 March in UTC+6.
        QTest::addRow("utc read as local day ru")
            << utc(2025, 2, 28, 20, 30) << true << QStringLiteral(u"1 марта")
            << QStringLiteral(u"1 марта, 02:30") << QStringLiteral(u"1 мар") << QStringLiteral(u"Март 2025")
            << QStringLiteral(u"Сб");
        // 19:00 UTC plus 6 hours is 01:00 on 1 January 2025, so day, month, year and weekday must
        // all come from the local date.
        QTest::addRow("utc read as local year en")
            << utc(2024, 12, 31, 19, 0) << false << QStringLiteral("January 1")
            << QStringLiteral("January 1, 01:00") << QStringLiteral("Jan 1") << QStringLiteral("January 2025")
            << QStringLiteral("Wed");
    }
    void dates()
    {
        QFETCH(QDateTime, t);
        QFETCH(bool, russian);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        QFETCH(QString, shortDate);
        QFETCH(QString, monthYear);
        QFETCH(QString, weekday);
        QCOMPARE(dateText(t, russian), date);
        QCOMPARE(dateTimeText(t, russian), dateTime);
        QCOMPARE(shortDateText(t, russian), shortDate);
        QCOMPARE(monthYearText(t, russian), monthYear);
        QCOMPARE(weekdayText(t, russian), weekday);
    }

    // Every entry of the month tables, through the functions that show them.
    void monthNames_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("genitive");
        QTest::addColumn<QString>("nominative");
        QTest::addColumn<QString>("ruShort");
        QTest::addColumn<QString>("english");
        // The columns follow the order of the addColumn calls above: genitive, nominative, short
        // Russian, English.
        const char16_t* rows[12][4] = {
            {u"января", u"Январь", u"янв", u"January"},
            {u"февраля", u"Февраль", u"фев", u"February"},
            {u"марта", u"Март", u"мар", u"March"},
            {u"апреля", u"Апрель", u"апр", u"April"},
            {u"мая", u"Май", u"мая", u"May"},
            {u"июня", u"Июнь", u"июн", u"June"},
            {u"июля", u"Июль", u"июл", u"July"},
            {u"августа", u"Август", u"авг", u"August"},
            {u"сентября", u"Сентябрь", u"сен", u"September"},
            {u"октября", u"Октябрь", u"окт", u"October"},
            {u"ноября", u"Ноябрь", u"ноя", u"November"},
            {u"декабря", u"Декабрь", u"дек", u"December"},
        };
        for (int m = 1; m <= 12; ++m) {
            // Months count from 1 and the array from 0: month 3 reads rows[2].
            const auto& r = rows[m - 1];
            // The row is named after the month number, so a failure tells which entry is wrong.
            QTest::addRow("%d", m) << m << QStringView(r[0]).toString() << QStringView(r[1]).toString()
                                   << QStringView(r[2]).toString() << QStringView(r[3]).toString();
        }
    }
    void monthNames()
    {
        QFETCH(int, month);
        QFETCH(QString, genitive);
        QFETCH(QString, nominative);
        QFETCH(QString, ruShort);
        QFETCH(QString, english);
        const QDateTime t = at(2024, month, 15);
        QCOMPARE(dateText(t, true), QStringLiteral("15 ") + genitive);
        QCOMPARE(dateText(t, false), english + QStringLiteral(" 15"));
        QCOMPARE(shortDateText(t, true), QStringLiteral("15 ") + ruShort);
        // The short English name is the first three letters of the full one: "September" gives
        // "Sep", and "May" stays whole. The Russian short forms have a column of their own, as May
        // does not follow that pattern.
        QCOMPARE(shortDateText(t, false), english.left(3) + QStringLiteral(" 15"));
        QCOMPARE(monthYearText(t, true), nominative + QStringLiteral(" 2024"));
        QCOMPARE(monthYearText(t, false), english + QStringLiteral(" 2024"));
    }

    void weekdayNames_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        // 3 March 2025 is a Monday.
        QTest::addRow("Monday") << at(2025, 3, 3) << QStringLiteral(u"Пн") << QStringLiteral("Mon");
        // The dates run on day by day to Sunday the 9th, so the rows cover the whole week in both
        // languages.
        QTest::addRow("Tuesday") << at(2025, 3, 4) << QStringLiteral(u"Вт") << QStringLiteral("Tue");
        QTest::addRow("Wednesday") << at(2025, 3, 5) << QStringLiteral(u"Ср") << QStringLiteral("Wed");
        QTest::addRow("Thursday") << at(2025, 3, 6) << QStringLiteral(u"Чт") << QStringLiteral("Thu");
        QTest::addRow("Friday") << at(2025, 3, 7) << QStringLiteral(u"Пт") << QStringLiteral("Fri");
        QTest::addRow("Saturday") << at(2025, 3, 8) << QStringLiteral(u"Сб") << QStringLiteral("Sat");
        QTest::addRow("Sunday") << at(2025, 3, 9) << QStringLiteral(u"Вс") << QStringLiteral("Sun");
    }
    void weekdayNames()
    {
        QFETCH(QDateTime, t);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        QCOMPARE(weekdayText(t, true), russian);
        QCOMPARE(weekdayText(t, false), english);
    }

    // The answer goes by calendar dates, not by hours passed. Most rows sit on the first or last
    // minute of a day, where the two would differ.
    void relativeDay_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        const QDateTime now = at(2025, 3, 5, 10, 0); // a Wednesday
        // Index 0 is Russian and 1 is English in these three pairs.
        const QString today[2] = {QStringLiteral(u"Сегодня"), QStringLiteral("Today")};
        const QString tomorrow[2] = {QStringLiteral(u"Завтра"), QStringLiteral("Tomorrow")};
        const QString yesterday[2] = {QStringLiteral(u"Вчера"), QStringLiteral("Yesterday")};

        QTest::addRow("now") << now << now << today[0] << today[1];
        QTest::addRow("later today 23:59") << at(2025, 3, 5, 23, 59) << now << today[0] << today[1];
        QTest::addRow("earlier today 00:00") << at(2025, 3, 5, 0, 0) << now << today[0] << today[1];
        // Only 14 hours ahead, but already the next date.
        QTest::addRow("tomorrow 00:00") << at(2025, 3, 6, 0, 0) << now << tomorrow[0] << tomorrow[1];
        // Almost 38 hours ahead and still tomorrow; the row for two days ahead starts one minute
        // later.
        QTest::addRow("tomorrow 23:59") << at(2025, 3, 6, 23, 59) << now << tomorrow[0] << tomorrow[1];
        // 34 hours back is still yesterday, while the row for two days back, one minute earlier,
        // is not.
        QTest::addRow("yesterday 00:00") << at(2025, 3, 4, 0, 0) << now << yesterday[0] << yesterday[1];
        QTest::addRow("yesterday 23:59") << at(2025, 3, 4, 23, 59) << now << yesterday[0] << yesterday[1];
        // Outside yesterday, today and tomorrow the text is the date and the weekday.
        QTest::addRow("two days ahead") << at(2025, 3, 7, 0, 0) << now << QStringLiteral(u"7 марта, пт")
                                        << QStringLiteral("March 7, fri");
        QTest::addRow("two days back") << at(2025, 3, 3, 23, 59) << now << QStringLiteral(u"3 марта, пн")
                                       << QStringLiteral("March 3, mon");
        // The weekday is put in lower case here, in English as well, whereas weekdayText gives
        // "Вс" and "Sun".
        QTest::addRow("sunday in lower case")
            << at(2025, 3, 9, 12, 0) << now << QStringLiteral(u"9 марта, вс")
            << QStringLiteral("March 9, sun");
        // Day and month match those of now, so the year has to be compared too. The text itself
        // carries no year.
        QTest::addRow("a year ahead, same date")
            << at(2026, 3, 5, 10, 0) << now << QStringLiteral(u"5 марта, чт")
            << QStringLiteral("March 5, thu");
        QTest::addRow("two minutes later is tomorrow")
            << at(2025, 3, 6, 0, 1) << at(2025, 3, 5, 23, 59) << tomorrow[0] << tomorrow[1];
        QTest::addRow("two minutes earlier is yesterday")
            << at(2025, 3, 4, 23, 59) << at(2025, 3, 5, 0, 1) << yesterday[0] << yesterday[1];
        // The day of the year falls from 365 to 1 here, so a difference taken from that number
        // would be wrong.
        QTest::addRow("across the new year")
            << at(2026, 1, 1, 1, 0) << at(2025, 12, 31, 22, 0) << tomorrow[0] << tomorrow[1];
        QTest::addRow("two days across the new year")
            << at(2026, 1, 2, 1, 0) << at(2025, 12, 31, 22, 0) << QStringLiteral(u"2 января, пт")
            << QStringLiteral("January 2, fri");
        // 20:00 UTC on 5 March is 02:00 on 6 March locally.
        QTest::addRow("utc evening is tomorrow locally")
            << utc(2025, 3, 5, 20, 0) << now << tomorrow[0] << tomorrow[1];
        // The present moment is converted as well: 19:30 UTC is 01:30 on 6 March locally, the same
        // date as the value.
        QTest::addRow("utc now, local today")
            << at(2025, 3, 6, 1, 0) << utc(2025, 3, 5, 19, 30) << today[0] << today[1];
    }
    void relativeDay()
    {
        QFETCH(QDateTime, t);
        QFETCH(QDateTime, now);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        QCOMPARE(::relativeDay(t, true, now), russian);
        QCOMPARE(::relativeDay(t, false, now), english);
    }

    // Days of 23 and 25 hours still count as one calendar day.
    void relativeDayAcrossDaylightSaving_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // In Berlin 30 March 2025 has 23 hours and 26 October 2025 has 25.
        QTest::addRow("tomorrow after a 23-hour day")
            << at(2025, 3, 31, 9, 0) << at(2025, 3, 30, 10, 0) << QStringLiteral(u"Завтра");
        // From midnight to midnight these dates are 23 hours apart. Dividing that by 24 hours and
        // dropping the rest gives 0 days, which would read as today.
        QTest::addRow("yesterday across a 23-hour day")
            << at(2025, 3, 30, 9, 0) << at(2025, 3, 31, 10, 0) << QStringLiteral(u"Вчера");
        // Here the two midnights are 47 hours apart, and the same division would give 1 day and so
        // tomorrow.
        QTest::addRow("two days spanning a 23-hour day")
            << at(2025, 3, 31, 9, 0) << at(2025, 3, 29, 10, 0) << QStringLiteral(u"31 марта, пн");
        // Only an hour passes, but the date changes at the end of the longer day.
        QTest::addRow("tomorrow after a 25-hour day")
            << at(2025, 10, 27, 0, 0) << at(2025, 10, 26, 23, 0) << QStringLiteral(u"Завтра");
        // The two times are 24 hours 59 minutes apart and still share one date.
        QTest::addRow("today on a 25-hour day")
            << at(2025, 10, 26, 23, 59) << at(2025, 10, 26, 0, 0) << QStringLiteral(u"Сегодня");
    }
    void relativeDayAcrossDaylightSaving()
    {
        QFETCH(QDateTime, t);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        // Kept local to this test: rows in later tests count on UTC+6 again. In Berlin, for one,
        // 20:00 UTC on 5 March is still 5 March.
        const LocalZone berlin("Europe/Berlin");
        // The values are rebuilt so that they take the zone now in force.
        const QDateTime localT(t.date(), t.time());
        const QDateTime localNow(now.date(), now.time());
        // Probes the zone by the length of 30 March: 23 hours in Berlin, 24 in UTC+6. Without the
        // shorter day the rows would pass without testing anything, so the test is skipped.
        if (QDate(2025, 3, 30).startOfDay().secsTo(QDate(2025, 3, 31).startOfDay()) != 23 * 3600)
            QSKIP("the Europe/Berlin zone could not be put in force");
        QCOMPARE(::relativeDay(localT, true, localNow), expected);
    }

    void startOfDay_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QDate>("day");
        QTest::addRow("late evening") << at(2025, 3, 5, 23, 59) << QDate(2025, 3, 5);
        QTest::addRow("midnight") << at(2025, 3, 5, 0, 0) << QDate(2025, 3, 5);
        QTest::addRow("milliseconds cleared")
            << QDateTime(QDate(2025, 3, 5), QTime(12, 34, 56, 789)) << QDate(2025, 3, 5);
        // 20:00 UTC is 02:00 on 6 March locally, so the result is the start of the 6th.
        QTest::addRow("utc evening gives the next local day") << utc(2025, 3, 5, 20, 0) << QDate(2025, 3, 6);
    }
    void startOfDay()
    {
        QFETCH(QDateTime, t);
        QFETCH(QDate, day);
        const QDateTime start = ::startOfDay(t);
        // The result is in local time even when the input is in UTC; otherwise its midnight would
        // be that of another zone.
        QCOMPARE(start.timeSpec(), Qt::LocalTime);
        QCOMPARE(start.date(), day);
        QCOMPARE(start.time(), QTime(0, 0));
    }

    void sameDay_data()
    {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<bool>("expected");
        QTest::addRow("00:00 and 23:59 of one day") << at(2025, 3, 5, 0, 0) << at(2025, 3, 5, 23, 59) << true;
        QTest::addRow("23:59 and 00:00 of the next")
            << at(2025, 3, 5, 23, 59) << at(2025, 3, 6, 0, 0) << false;
        // Only the year differs, so comparing day and month is not enough. The next row does the
        // same for the month.
        QTest::addRow("same day and month, other year") << at(2024, 3, 5) << at(2025, 3, 5) << false;
        QTest::addRow("same day, other month") << at(2025, 4, 5) << at(2025, 3, 5) << false;
        // The first value is 02:00 on 6 March locally. Against 8:00 that day it matches, though
        // its own UTC date is the 5th.
        QTest::addRow("utc evening and the next local morning")
            << utc(2025, 3, 5, 20, 0) << at(2025, 3, 6, 8, 0) << true;
        // The reverse case: the written dates are equal, the local ones are not.
        QTest::addRow("utc evening and the same utc date locally")
            << utc(2025, 3, 5, 20, 0) << at(2025, 3, 5, 12, 0) << false;
    }
    void sameDay()
    {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(bool, expected);
        QCOMPARE(::sameDay(a, b), expected);
        // The order of the arguments must not matter, also when one is in UTC and the other local.
        QCOMPARE(::sameDay(b, a), expected);
    }

    // Digits are grouped in threes from the right, and the comparison is exact, so the separator
    // character itself is checked too.
    void money_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("expected");
        QTest::addRow("0") << qint64(0) << QStringLiteral(u"0 сом");
        QTest::addRow("12") << qint64(12) << QStringLiteral(u"12 сом");
        QTest::addRow("999") << qint64(999) << QStringLiteral(u"999 сом");
        QTest::addRow("1000") << qint64(1000) << QStringLiteral(u"1 000 сом");
        QTest::addRow("100000") << qint64(100000) << QStringLiteral(u"100 000 сом");
        QTest::addRow("1000000") << qint64(1000000) << QStringLiteral(u"1 000 000 сом");
        QTest::addRow("1234567") << qint64(1234567) << QStringLiteral(u"1 234 567 сом");
        // The sign is not counted as a digit: neither this row nor -100000 may have a separator
        // right after the minus.
        QTest::addRow("-999") << qint64(-999) << QStringLiteral(u"-999 сом");
        QTest::addRow("-1500") << qint64(-1500) << QStringLiteral(u"-1 500 сом");
        QTest::addRow("-100000") << qint64(-100000) << QStringLiteral(u"-100 000 сом");
        QTest::addRow("max") << std::numeric_limits<qint64>::max()
                             << QStringLiteral(u"9 223 372 036 854 775 807 сом");
        // This value has no positive counterpart in qint64, so an implementation that simply
        // negates the amount first would overflow.
        QTest::addRow("min") << std::numeric_limits<qint64>::min()
                             << QStringLiteral(u"-9 223 372 036 854 775 808 сом");
    }
    void money()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, expected);
        QCOMPARE(::money(amount), expected);
    }

    // Three ranges: below 1000 the plain number, from 1000 to 9999 thousands with one decimal,
    // from 10000 whole thousands. Negative amounts fall in the first range, whatever their size.
    void shortMoney_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("expected");
        QTest::addRow("0") << qint64(0) << QStringLiteral("0");
        QTest::addRow("950") << qint64(950) << QStringLiteral("950");
        QTest::addRow("999") << qint64(999) << QStringLiteral("999");
        QTest::addRow("-2500 plain, no grouping") << qint64(-2500) << QStringLiteral("-2500");
        QTest::addRow("1000") << qint64(1000) << QStringLiteral(u"1.0к");
        QTest::addRow("1500") << qint64(1500) << QStringLiteral(u"1.5к");
        // 9.95 has no exact binary form, and the nearest double lies just below it, so one decimal
        // gives 9.9 and not 10.0.
        QTest::addRow("9950") << qint64(9950) << QStringLiteral(u"9.9к");
        // The range is chosen by the amount before rounding. 9960 is below 10000 and keeps its
        // decimal, so it reads 10.0 while 10000 itself reads 10.
        QTest::addRow("9960") << qint64(9960) << QStringLiteral(u"10.0к");
        QTest::addRow("10000") << qint64(10000) << QStringLiteral(u"10к");
        QTest::addRow("10499") << qint64(10499) << QStringLiteral(u"10к");
        QTest::addRow("10500 half away from zero") << qint64(10500) << QStringLiteral(u"11к");
        // Tells the rounding rule apart: 12.5 goes up to 13, where rounding halves to the even
        // number would give 12.
        QTest::addRow("12500") << qint64(12500) << QStringLiteral(u"13к");
        QTest::addRow("1234567") << qint64(1234567) << QStringLiteral(u"1235к");
        // 9223372036854775.807 thousand, rounded up in the last digit.
        QTest::addRow("max") << std::numeric_limits<qint64>::max() << QStringLiteral(u"9223372036854776к");
        QTest::addRow("min") << std::numeric_limits<qint64>::min() << QStringLiteral("-9223372036854775808");
    }
    void shortMoney()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, expected);
        QCOMPARE(::shortMoney(amount), expected);
    }

    // The last nine digits are shown in groups of three, and whatever stands before them is the
    // country code. Numbers too short for that come back as they were typed.
    void phoneText_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected");
        const QString kg = QStringLiteral("+996 555 123 456");
        // Ten digits with a leading 0 are a local number: the 0 gives way to 996.
        QTest::addRow("local with 0") << QStringLiteral("0555 12-34-56") << kg;
        // With nine digits there is no code at all, and 996 is put in front.
        QTest::addRow("nine digits") << QStringLiteral("555123456") << kg;
        // Formatting an already formatted number changes nothing, so the function can be applied
        // twice.
        QTest::addRow("already formatted") << kg << kg;
        QTest::addRow("twelve digits") << QStringLiteral("996555123456") << kg;
        // Eleven digits leave two for the code: 79, then 161 234 567.
        QTest::addRow("two-digit code") << QStringLiteral("79161234567") << QStringLiteral("+79 161 234 567");
        // Also ten digits, but without the leading 0, so the first digit is taken as the code and
        // 996 is not added.
        QTest::addRow("ten digits, no leading 0")
            << QStringLiteral("1234567890") << QStringLiteral("+1 234 567 890");
        QTest::addRow("five digits unchanged") << QStringLiteral("12345") << QStringLiteral("12345");
        // The blanks and dashes stay too, including the leading blank: the original text is
        // returned, not the digits picked from it.
        QTest::addRow("eight digits as typed")
            << QStringLiteral(" 55-51-23 45") << QStringLiteral(" 55-51-23 45");
        QTest::addRow("no digits") << QStringLiteral("call me") << QStringLiteral("call me");
        QTest::addRow("empty") << QString() << QString();
        // Nine Arabic-Indic digits. If they counted as digits, the text would be formatted like
        // the nine-digit row above.
        QTest::addRow("non-ASCII digits only")
            << QStringLiteral(u"٥٥٥١٢٣٤٥٦") << QStringLiteral(u"٥٥٥١٢٣٤٥٦");
    }
    void phoneText()
    {
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        QCOMPARE(::phoneText(phone), expected);
    }

    // "N записей" / "N bookings": Russian by the last two digits, then the last one; English
    // singular only for one.
    void plural_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        const QString one = QStringLiteral(u"запись");
        const QString few = QStringLiteral(u"записи");
        const QString many = QStringLiteral(u"записей");
        const QString enOne = QStringLiteral("booking");
        const QString enOther = QStringLiteral("bookings");
        // Zero takes the same form as 5 in Russian, and the plural in English.
        QTest::addRow("0") << qint64(0) << many << enOther;
        QTest::addRow("1") << qint64(1) << one << enOne;
        QTest::addRow("2") << qint64(2) << few << enOther;
        QTest::addRow("4") << qint64(4) << few << enOther;
        QTest::addRow("5") << qint64(5) << many << enOther;
        // 11 ends in 1 but takes the form for many, because the last two digits are looked at
        // first; 12 and 14 likewise.
        QTest::addRow("11") << qint64(11) << many << enOther;
        QTest::addRow("12") << qint64(12) << many << enOther;
        QTest::addRow("14") << qint64(14) << many << enOther;
        QTest::addRow("21") << qint64(21) << one << enOther;
        QTest::addRow("22") << qint64(22) << few << enOther;
        QTest::addRow("25") << qint64(25) << many << enOther;
        QTest::addRow("101") << qint64(101) << one << enOther;
        QTest::addRow("111") << qint64(111) << many << enOther;
        QTest::addRow("112") << qint64(112) << many << enOther;
        // The last two digits are 22, so the final 2 decides. In 112 they are 12, which gives the
        // form for many.
        QTest::addRow("122") << qint64(122) << few << enOther;
        // The sign is ignored in both languages.
        QTest::addRow("-1 takes the form of 1") << qint64(-1) << one << enOne;
        QTest::addRow("-22") << qint64(-22) << few << enOther;
        QTest::addRow("largest") << std::numeric_limits<qint64>::max() << many << enOther; // ...807
        // The ending 08 gives the form for many. This value cannot be negated in qint64, so the
        // sign has to be dropped after the remainder is taken, not before.
        QTest::addRow("smallest") << std::numeric_limits<qint64>::min() << many << enOther; // ...808
    }
    void plural()
    {
        QFETCH(qint64, n);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        // These forms must stay the same as those in plural_data, which the expected values are
        // made of.
        const QString one = QStringLiteral(u"запись");
        const QString few = QStringLiteral(u"записи");
        const QString many = QStringLiteral(u"записей");
        QCOMPARE(::plural(n, true, one, few, many, QStringLiteral("booking"), QStringLiteral("bookings")), russian);
        QCOMPARE(::plural(n, false, one, few, many, QStringLiteral("booking"), QStringLiteral("bookings")), english);
    }

    // A part that is zero is left out, except that 0 minutes still needs a text. English also
    // changes its unit: "min" when it stands alone, "m" after hours.
    void durationText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("none") << 0 << QStringLiteral(u"0 мин") << QStringLiteral("0 min");
        QTest::addRow("three quarters") << 45 << QStringLiteral(u"45 мин") << QStringLiteral("45 min");
        QTest::addRow("under an hour") << 59 << QStringLiteral(u"59 мин") << QStringLiteral("59 min");
        QTest::addRow("an hour") << 60 << QStringLiteral(u"1 ч") << QStringLiteral("1h");
        QTest::addRow("a minute over") << 61 << QStringLiteral(u"1 ч 1 мин") << QStringLiteral("1h 1m");
        QTest::addRow("an hour and a half") << 90 << QStringLiteral(u"1 ч 30 мин") << QStringLiteral("1h 30m");
        // 125 = 2 * 60 + 5, and the rest is not padded to "05".
        QTest::addRow("a single-digit rest") << 125 << QStringLiteral(u"2 ч 5 мин") << QStringLiteral("2h 5m");
        // Hours do not turn into days: 1440 / 60 = 24.
        QTest::addRow("a day") << 1440 << QStringLiteral(u"24 ч") << QStringLiteral("24h");
        QTest::addRow("whole hours") << 180 << QStringLiteral(u"3 ч") << QStringLiteral("3h");
    }
    void durationText()
    {
        QFETCH(int, minutes);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        QCOMPARE(::durationText(minutes, true), ru);
        QCOMPARE(::durationText(minutes, false), en);
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
