/*
 * Checks the parsing of an optional "hours:minutes" text into minutes, by a table that is mostly
 * about odd input.
 */
#include "core/clock_minutes.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TestClockMinutes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clockMinutes_data()
    {
        QTest::addColumn<QString>("value"); // "<none>" for none
        // No row may expect a real result of -1, as "-1:59" would give.
        QTest::addColumn<int>("minutes");   // -1 for none
        QTest::addRow("10:30") << u"10:30"_s << 630;
        QTest::addRow("hours alone") << u"9"_s << 540;
        // Unreadable minutes count as 0, while unreadable hours spoil the whole value.
        QTest::addRow("minutes not a number") << u"10:xx"_s << 600;
        QTest::addRow("hours not a number") << u"xx:30"_s << -1;
        QTest::addRow("empty") << QString() << -1;
        QTest::addRow("none") << u"<none>"_s << -1;
        QTest::addRow("no range check") << u"24:00"_s << 1440;
        QTest::addRow("minutes past 59") << u"10:75"_s << 675;
        QTest::addRow("blanks and a sign") << u" +9 : 05 "_s << 545;
        // The minutes are added, not subtracted: -1 * 60 + 30 = -30.
        QTest::addRow("negative hours") << u"-1:30"_s << -30;
        QTest::addRow("further pieces ignored") << u"08:15:59"_s << 495;
        QTest::addRow("hex is not decimal") << u"0x10"_s << -1;
        QTest::addRow("a fraction is not whole") << u"9.5"_s << -1;
        QTest::addRow("beyond int") << u"99999999999"_s << -1;
    }
    void clockMinutes()
    {
        QFETCH(QString, value);
        QFETCH(int, minutes);
        const auto got = ::clockMinutes(value == u"<none>" ? std::nullopt : std::optional<QString>(value));
        QCOMPARE(got.value_or(-1), minutes);
        // Tells a missing result from a real -1, which the line above cannot.
        QCOMPARE(got.has_value(), minutes != -1);
    }
};

QTEST_GUILESS_MAIN(TestClockMinutes)
#include "test_clock_minutes.moc"
