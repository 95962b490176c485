// The day calendar's reader: windows moved up to now and to the quarter hour, short ones dropped,
// the masters' windows or the place's own, the closed flag and the hours, and replies of the wrong
// shape.

#include "core/day_calendar.h"
#include "core/values.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Feeds hand-built calendar replies to readDayCalendar and compares what comes back. The table of
// windows goes through one text form made by shown, so a refused reply, an empty list and the
// order of the windows all meet in a single compare. The reply's times and the reader's "now"
// share one fixed day, so the results don't depend on when the tests run. A second table parses
// raw JSON for the closed flag and the hours, and the last test counts windows without reading
// their times.
const QDate day(2025, 3, 5);

// Takes local wall time and puts UTC text in the reply. The expected texts are local again, so
// they also check that the reader converts back.
QString at(int h, int m, int s = 0) { return toUtcIso(QDateTime(day, QTime(h, m, s))); }

QJsonObject windowJson(const QString& from, const QString& to)
{
    return QJsonObject{{u"startAt"_s, from}, {u"endAt"_s, to}};
}

// One master's windows.
QJsonObject of(const QString& name, const QJsonArray& windows)
{
    return QJsonObject{{u"name"_s, name}, {u"freeWindows"_s, windows}};
}

// A missing calendar gives "fails" and a calendar without windows gives an empty text, so a row
// can tell a refused reply from one that merely has nothing to offer.
QString shown(const std::optional<DayCalendar>& c)
{
    if (!c)
        return u"fails"_s;
    QStringList out;
    // The start is printed with seconds, so a start that keeps stray seconds after rounding would
    // show.
    for (const FreeWindow& w : c->windows)
        out << w.start.toString(u"HH:mm:ss"_s) + u'-' + w.end.toString(u"HH:mm"_s) + (w.name ? u' ' + *w.name : QString());
    return out.join(u", "_s);
}

} // namespace

Q_DECLARE_METATYPE(QJsonObject)

class TestDayCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windows_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("windows");
        const QTime early(8, 0);
        const auto one = [](const QString& a, const QString& b) {
            return QJsonObject{{u"workers"_s, QJsonArray{of(u"Ann"_s, {windowJson(a, b)})}}};
        };
        // 10:05 moves up to 10:15, which leaves 25 minutes until 10:40. The next row leaves
        // exactly 30 and is kept.
        QTest::addRow("25 minutes after the quarter: dropped") << one(at(10, 5), at(10, 40)) << early << "";
        QTest::addRow("30 minutes after the quarter: kept") << one(at(10, 5), at(10, 45)) << early
                                                            << "10:15:00-10:45 Ann";
        // Thirty seconds past the quarter already cost the whole quarter. Cutting the seconds off
        // would give 10:15:00, before the window opens.
        QTest::addRow("seconds move it up") << one(at(10, 15, 30), at(11, 0)) << early << "10:30:00-11:00 Ann";
        QTest::addRow("on the quarter stays") << one(at(10, 15), at(11, 0)) << early << "10:15:00-11:00 Ann";
        QTest::addRow("10:50 becomes 11:00") << one(at(10, 50), at(12, 0)) << early << "11:00:00-12:00 Ann";
        // The end lies on the next date, so an hour is left after the start moves from 23:50 to
        // midnight.
        QTest::addRow("23:50 rolls into the next day")
            << one(at(23, 50), toUtcIso(QDateTime(day.addDays(1), QTime(1, 0)))) << early << "00:00:00-01:00 Ann";
        // The order counts: the start first moves to 13:07 and is then rounded to 13:15. Rounding
        // 12:00 first would leave 13:07.
        QTest::addRow("started: from now, to the quarter") << one(at(12, 0), at(14, 0)) << QTime(13, 7)
                                                           << "13:15:00-14:00 Ann";
        QTest::addRow("wholly past") << one(at(9, 0), at(10, 0)) << QTime(13, 0) << "";
        // With both ends at 08:00 the window has no length and is dropped; the reply as a whole is
        // still accepted.
        QTest::addRow("missing times read as now") << QJsonObject{{u"workers"_s, QJsonArray{of(u"Ann"_s, {QJsonObject{}})}}}
                                                   << early << "";
        // Neither times nor names are sorted, and the place's own 16:00 window stays out while
        // masters have theirs.
        QTest::addRow("masters in reply order")
            << QJsonObject{{u"workers"_s, QJsonArray{of(u"Bob"_s, {windowJson(at(14, 0), at(15, 0))}),
                                                     of(u"Ann"_s, {windowJson(at(12, 0), at(13, 0)),
                                                                   windowJson(at(9, 0), at(10, 0))})}},
                           {u"freeWindows"_s, QJsonArray{windowJson(at(16, 0), at(17, 0))}}}
            << early << "14:00:00-15:00 Bob, 12:00:00-13:00 Ann, 09:00:00-10:00 Ann";
        QTest::addRow("no workers: the place's own windows")
            << QJsonObject{{u"workers"_s, QJsonArray{}}, {u"freeWindows"_s, QJsonArray{windowJson(at(16, 0), at(17, 0))}}}
            << early << "16:00:00-17:00";
        QTest::addRow("a master without freeWindows") << QJsonObject{{u"workers"_s, QJsonArray{QJsonObject{{u"name"_s, u"A"_s}}}}}
                                                      << early << "";
        QTest::addRow("workers not an array") << QJsonObject{{u"workers"_s, u"Ann"_s}} << early << "fails";
        QTest::addRow("a worker without a text name")
            << QJsonObject{{u"workers"_s, QJsonArray{QJsonObject{{u"name"_s, 5}, {u"freeWindows"_s, QJsonArray{}}}}}}
            << early << "fails";
        QTest::addRow("a worker that is not an object") << QJsonObject{{u"workers"_s, QJsonArray{u"Ann"_s}}} << early
                                                        << "fails";
        // One bad entry refuses the whole reply: the good window before it isn't returned.
        QTest::addRow("a window that is not an object")
            << QJsonObject{{u"freeWindows"_s, QJsonArray{windowJson(at(16, 0), at(17, 0)), 3}}} << early << "fails";
    }
    void windows()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QTime, now);
        QFETCH(QString, windows);
        QCOMPARE(shown(readDayCalendar(reply, QDateTime(day, now))), windows);
    }

    void closedOnlyWhenExactlyTrue_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("hours");
        QTest::addRow("true") << QByteArray(R"({"closed":true})") << true << false;
        // Only the JSON value true closes the day. A loose conversion could take this text or the
        // number 1 for true.
        QTest::addRow("the text yes is open") << QByteArray(R"({"closed":"yes"})") << false << false;
        QTest::addRow("one is open") << QByteArray(R"({"closed":1})") << false << false;
        QTest::addRow("hours kept") << QByteArray(R"({"closed":false,"workingHours":{"open":"10:00"}})") << false << true;
        // Hours of the wrong shape are dropped and the reply still reads, unlike workers of the
        // wrong shape, which refuse it.
        QTest::addRow("hours that are not an object") << QByteArray(R"({"workingHours":"10-19"})") << false << false;
    }
    void closedOnlyWhenExactlyTrue()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closed);
        QFETCH(bool, hours);
        const auto c = readDayCalendar(testutil::obj(reply), QDateTime(day, QTime(8, 0)));
        QVERIFY(c);
        QCOMPARE(c->closed, closed);
        QCOMPARE(c->hours.has_value(), hours);
    }

    // Two windows of A, one of B and one of the place make 4. The place's own list counts even
    // beside masters, and empty objects count too.
    void windowCountCountsEveryList()
    {
        const QJsonObject reply{
            {u"workers"_s, QJsonArray{of(u"A"_s, {QJsonObject{}, QJsonObject{}}), of(u"B"_s, {QJsonObject{}})}},
            {u"freeWindows"_s, QJsonArray{QJsonObject{}}}};
        QCOMPARE(windowCount(reply), 4);
    }
};

QTEST_GUILESS_MAIN(TestDayCalendar)
#include "test_day_calendar.moc"
