/*
 * Checks the value helpers that replies pass through: phone digits and their packed keys, ISO
 * times in both directions, day keys, and the jr readers that turn JSON members into typed values.
 * Most tests are a table of inputs with a function that runs one row, and related helpers are
 * checked on the same row so that they cannot drift apart. Expected dates and times are written
 * for a UTC+6 local zone set up before the first test, so the order of set-up matters;
 * localOffsets puts its own zone in place for the length of a row.
 */
#include "core/json_read.h"
#include "core/values.h"

#include "support/test_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "support/local_zone.h"

#include <ctime>
#include <functional>
#include <limits>

using testutil::json;
using testutil::obj;

namespace {

constexpr QLatin1StringView k("k");
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr int kMax32 = std::numeric_limits<int>::max();
constexpr int kMin32 = std::numeric_limits<int>::min();

// {"k": <value>} for JSON value text; nullptr gives an object without the key.
QJsonObject withK(const char* value)
{
    // An absent key and a key holding null are different objects, though the readers are expected
    // to treat both as none. Pass "null" for the second.
    if (!value)
        return {};
    QJsonObject o;
    o.insert(k, json(value));
    return o;
}


using Reader = std::function<void(const QJsonObject&)>;

// Every reader that checks the kind of a present value, with the kinds it accepts.
struct KindReader {
    const char* name;
    Reader read;
    // JSON has one number kind, so the integer readers list Double too: 1.5 is the right kind for
    // whole, which truncates it rather than throwing.
    QList<QJsonValue::Type> accepts;
};

// The lambdas drop the value read, since only whether the call throws matters here. truth is not
// in the list because it answers false for a wrong kind instead of throwing. A new reader that
// checks kinds needs an entry here to be covered by wrongKindThrows.
QList<KindReader> kindReaders()
{
    using T = QJsonValue::Type;
    return {
        {"text", [](const QJsonObject& o) { jr::text(o, k); }, {T::String}},
        {"textOrNull", [](const QJsonObject& o) { jr::textOrNull(o, k); }, {T::String}},
        {"requiredText", [](const QJsonObject& o) { jr::requiredText(o, k); }, {T::String}},
        {"whole", [](const QJsonObject& o) { jr::whole(o, k, 0); }, {T::Double}},
        {"wholeOrNull", [](const QJsonObject& o) { jr::wholeOrNull(o, k); }, {T::Double}},
        {"whole32", [](const QJsonObject& o) { jr::whole32(o, k, 0); }, {T::Double}},
        {"whole32OrNull", [](const QJsonObject& o) { jr::whole32OrNull(o, k); }, {T::Double}},
        {"real", [](const QJsonObject& o) { jr::real(o, k, 0); }, {T::Double}},
        {"list", [](const QJsonObject& o) { jr::list(o, k); }, {T::Array}},
        {"listOrNull", [](const QJsonObject& o) { jr::listOrNull(o, k); }, {T::Array}},
        {"textElements", [](const QJsonObject& o) { jr::textElements(o, k); }, {T::Array}},
        {"texts", [](const QJsonObject& o) { jr::texts(o, k); }, {T::Array}},
        {"object", [](const QJsonObject& o) { jr::object(o, k); }, {T::Object}},
        {"objectOrNull", [](const QJsonObject& o) { jr::objectOrNull(o, k); }, {T::Object}},
        {"asObject", [](const QJsonObject& o) { jr::asObject(o.value(k), k); }, {T::Object}},
    };
}

} // namespace

// QTest::addColumn and QFETCH carry column values as meta types, so both types must be declared
// before the tables use them.
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

class TestValues : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalZone> m_zone;

private Q_SLOTS:
    void initTestCase()
    {
        // UTC+6 all year, as under ctest; the local-time cases below rely on it.
        m_zone = std::make_unique<LocalZone>("Asia/Bishkek");
        // Stops the run early if the zone did not take effect; otherwise many later rows would
        // fail with times that look like parser errors.
        QCOMPARE(QDateTime(QDate(2025, 3, 5), QTime(12, 0)).offsetFromUtc(), 6 * 3600);
    }
    void cleanupTestCase() { m_zone.reset(); }

    // --- phone digits ---

    void digitsOf_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected");
        // Ten digits starting with 0 are a local number: the 0 gives way to 996, so 0555123456
        // becomes 996 followed by 555123456.
        QTest::addRow("local with leading 0")
            << QStringLiteral("0555 12-34-56") << QStringLiteral("996555123456");
        QTest::addRow("nine digits") << QStringLiteral("555123456") << QStringLiteral("996555123456");
        QTest::addRow("international stays twelve")
            << QStringLiteral("+996 555 123 456") << QStringLiteral("996555123456");
        QTest::addRow("five digits") << QStringLiteral("12345") << QStringLiteral("12345");
        QTest::addRow("empty") << QString() << QString();
        QTest::addRow("no digits") << QStringLiteral("n/a") << QString();
        // Both conditions count, the length and the leading 0. Ten digits starting with 5 get no
        // prefix, and neither do eleven starting with 0 in the next row.
        QTest::addRow("ten digits without 0 unchanged")
            << QStringLiteral("5551234567") << QStringLiteral("5551234567");
        QTest::addRow("eleven digits with 0 unchanged")
            << QStringLiteral("05551234567") << QStringLiteral("05551234567");
        QTest::addRow("eight digits unchanged") << QStringLiteral("5551-2345") << QStringLiteral("55512345");
        // Only ASCII digits count. Dropping the three Arabic-Indic ones leaves 555123456, nine
        // digits, which then gets the 996 prefix; had they been kept, the twelve digits would have
        // stayed as they were.
        QTest::addRow("other scripts' digits dropped")
            << QStringLiteral(u"555٠١٢123456") << QStringLiteral("996555123456");
        // Here six digits are left after the drop, too few for a prefix.
        QTest::addRow("full-width digits dropped")
            << QStringLiteral(u"５５５123456") << QStringLiteral("123456");
        QTest::addRow("ten digits with 0 in a longer text")
            << QStringLiteral("tel. 0 (700) 12-34-56, ext") << QStringLiteral("996700123456");
        // Seventeen digits is the longest text that still has a packed key. The next row, one
        // digit longer, keeps its text but must give no key.
        QTest::addRow("seventeen digits") << QStringLiteral("12345678901234567") << QStringLiteral("12345678901234567");
        QTest::addRow("eighteen digits") << QStringLiteral("123456789012345678") << QStringLiteral("123456789012345678");
        QTest::addRow("leading zeros kept") << QStringLiteral("007") << QStringLiteral("007");
    }
    void digitsOf()
    {
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        QCOMPARE(::digitsOf(phone), expected);
        // The packed digits are those of the text: equal to the digits' own, none past 17 digits.
        const std::optional<qint64> key = digitsKey(phone);
        if (expected.isEmpty() || expected.size() > 17)
            QVERIFY(!key);
        else
            QCOMPARE(key, digitsKey(expected));
        // Guards against a key that is the same for different numbers; the condition leaves out a
        // text whose digits really are just 7.
        if (key && expected != QStringLiteral("7"))
            QVERIFY(key != digitsKey(QStringLiteral("7")));
        // Leading zeros must change the key, although as plain integers 007 and 0007 are equal.
        // For seventeen digits the added 0 makes eighteen, so the right side has no key and still
        // differs.
        if (key)
            QVERIFY(key != digitsKey(QStringLiteral("0") + expected));
    }

    // --- ISO-8601 times ---

    void parseIso_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QDate>("date"); // local fields (UTC+6)
        QTest::addColumn<QTime>("time");
        const QDate d(2025, 3, 5);
        auto ok = [](const char* name, const char* text, QDate date, QTime time) {
            QTest::addRow("%s", name) << QString::fromLatin1(text) << true << date << time;
        };
        auto bad = [](const char* name, const char* text) {
            QTest::addRow("%s", name) << QString::fromLatin1(text) << false << QDate() << QTime();
        };
        ok("utc Z becomes local", "2025-03-05T06:00:00Z", d, QTime(12, 0));
        ok("utc with milliseconds", "2025-03-05T06:00:00.123Z", d, QTime(12, 0, 0, 123));
        // Digits past the third are cut off, not rounded: .123999 gives 123 ms, where rounding
        // would give 124.
        ok("microseconds truncated", "2025-03-05T06:00:00.123999Z", d, QTime(12, 0, 0, 123));
        // The digits are a decimal fraction of a second, so .5 means 500 ms and not 5.
        ok("one fraction digit", "2025-03-05T06:00:00.5Z", d, QTime(12, 0, 0, 500));
        ok("lower-case t and z", "2025-03-05t06:00:00z", d, QTime(12, 0));
        // 20:30 UTC plus six hours is 02:30 on the 6th, so the local date differs from the one in
        // the text.
        ok("utc late evening is the next local day", "2025-03-05T20:30:00Z", QDate(2025, 3, 6), QTime(2, 30));
        ok("utc across the new year", "2024-12-31T18:00:00Z", QDate(2025, 1, 1), QTime(0, 0));
        ok("offset +06:00", "2025-03-05T12:00:00+06:00", d, QTime(12, 0));
        ok("offset +0600", "2025-03-05T12:00:00+0600", d, QTime(12, 0));
        ok("offset +06", "2025-03-05T12:00:00+06", d, QTime(12, 0));
        // 00:30 at -05:00 is 05:30 UTC, which is 11:30 at UTC+6. Applying the sign the wrong way
        // round would land on the previous day.
        ok("negative offset", "2025-03-05T00:30:00-05:00", d, QTime(11, 30));
        // 12:00 at +05:30 is 06:30 UTC, hence 12:30 local; the offset's minutes have to be counted
        // too.
        ok("half-hour offset", "2025-03-05T12:00:00+05:30", d, QTime(12, 30));
        ok("space separator", "2025-03-05 06:00:00Z", d, QTime(12, 0));
        ok("no offset is local", "2025-03-05T12:00:00", d, QTime(12, 0));
        ok("no seconds", "2025-03-05T12:00", d, QTime(12, 0));
        ok("no seconds with Z", "2025-03-05T06:00Z", d, QTime(12, 0));
        ok("date alone is local midnight", "2025-03-05", d, QTime(0, 0));
        ok("year 987", "0987-01-02T10:00:00", QDate(987, 1, 2), QTime(10, 0));
        ok("spaces around", " 2025-03-05T06:00:00Z\t", d, QTime(12, 0));
        // The text is read as Latin-1, so \xa0 becomes one no-break space. The literal is split
        // after it because a hex escape would otherwise go on and swallow the digits of the year.
        ok("no-break spaces around", "\xa0" "2025-03-05T06:00:00Z\xa0", d, QTime(12, 0));
        // The forms servers send, read by their own short path.
        ok("leap day", "2024-02-29T18:00:00.000Z", QDate(2024, 3, 1), QTime(0, 0));
        // 2400 divides by 400 and so has a 29 February, while 1900 in a row below divides by 100
        // only and has none.
        ok("leap day of a 400th year", "2400-02-29T00:00:00Z", QDate(2400, 2, 29), QTime(6, 0));
        ok("last millisecond of a year", "2025-12-31T23:59:59.999Z", QDate(2026, 1, 1), QTime(5, 59, 59, 999));
        ok("30 April", "2025-04-30T06:00:00.000Z", QDate(2025, 4, 30), QTime(12, 0));
        ok("milliseconds and a zero offset", "2025-03-05T06:00:00.250+00:00", d, QTime(12, 0, 0, 250));
        // The text says the 4th, but 23:59:59.999 at -06:00 is 05:59:59.999 UTC on the 5th, and
        // 11:59:59.999 local.
        ok("milliseconds and a negative offset", "2025-03-04T23:59:59.999-06:00", d, QTime(11, 59, 59, 999));
        bad("offset minute 60", "2025-03-05T12:00:00+05:60");
        bad("letter in the offset", "2025-03-05T12:00:00.000+0a:00");
        bad("offset without its colon and minutes", "2025-03-05T12:00:00.000+06:0");
        bad("29 February of a common year", "2025-02-29T10:00:00.000Z");
        bad("29 February of a 100th year", "1900-02-29T10:00:00Z");
        bad("31 April", "2025-04-31T06:00:00Z");
        bad("day 0", "2025-03-00T06:00:00Z");
        bad("month 0", "2025-00-05T06:00:00.000Z");
        bad("year 0", "0000-03-05T06:00:00Z");
        // 24:00 is not taken as midnight of the next day; hours end at 23.
        bad("hour 24 with Z", "2025-03-05T24:00:00Z");
        bad("second 60 with Z", "2025-03-05T06:00:60.000Z");
        bad("letter in the fraction", "2025-03-05T06:00:00.0a0Z");
        bad("letter in the year", "20x5-03-05T06:00:00Z");
        bad("empty", "");
        bad("garbage", "garbage");
        bad("month 13", "2025-13-01");
        bad("30 February", "2025-02-30T10:00:00");
        bad("hour 25", "2025-03-05T25:00:00");
        bad("minute 60", "2025-03-05T12:60");
        bad("second 60", "2025-03-05T12:00:60");
        bad("unpadded fields", "2025-3-5");
        bad("other separator", "2025-03-05X12:00:00");
        bad("date and a bare T", "2025-03-05T");
        bad("empty fraction", "2025-03-05T12:00:00.Z");
        bad("offset hour 24", "2025-03-05T12:00:00+24:00");
        // A space may stand between date and time, but not in place of the offset's sign.
        bad("offset without sign", "2025-03-05T12:00:00 06:00");
        bad("trailing junk", "2025-03-05T06:00:00Zjunk");
        bad("slashes", "2025/03/05");
    }
    void parseIso()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        const std::optional<QDateTime> t = ::parseIso(text);
        QCOMPARE(t.has_value(), valid);
        // Read in place from a reply's bytes, the same time comes out.
        const QByteArray reply = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        // The text is wrapped in a list so that it makes a whole JSON document. The Value below is
        // given a pointer to doc, so doc must stay alive while it is read.
        const std::optional<jv::Document> doc = jv::Document::parse(reply);
        QVERIFY(doc);
        const std::optional<QDateTime> fromBytes = parseDateOrNull(jv::Value(&*doc, 1));
        QCOMPARE(fromBytes.has_value(), valid);
        if (valid) {
            QCOMPARE(*fromBytes, *t);
            // QDateTime's == compares instants, so a UTC and a local time can be equal; the time
            // spec needs a check of its own.
            QCOMPARE(fromBytes->timeSpec(), t->timeSpec());
        }
        if (!valid)
            return;
        // Whatever offset the text had, the result is a local time. That is why date() and time()
        // below can be compared with local fields directly.
        QCOMPARE(t->timeSpec(), Qt::LocalTime);
        QCOMPARE(t->date(), date);
        QCOMPARE(t->time(), time);
    }

    void parseDate_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        const QDateTime noon(QDate(2025, 3, 5), QTime(12, 0));
        QTest::addRow("iso text") << QJsonValue(QStringLiteral("2025-03-05T06:00:00.000Z"))
                                  << std::optional<QDateTime>(noon);
        QTest::addRow("unreadable text") << QJsonValue(QStringLiteral("soon")) << std::optional<QDateTime>();
        // An empty text counts as no time, just like null or a missing value, and does not throw.
        QTest::addRow("empty text") << QJsonValue(QString()) << std::optional<QDateTime>();
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << std::optional<QDateTime>();
        QTest::addRow("absent") << QJsonValue(QJsonValue::Undefined) << std::optional<QDateTime>();
        // In milliseconds this is the very instant of the first row, yet a number is not read as a
        // time.
        QTest::addRow("epoch number") << QJsonValue(1741154400000.0) << std::optional<QDateTime>();
        QTest::addRow("bool") << QJsonValue(true) << std::optional<QDateTime>();
        QTest::addRow("object") << QJsonValue(
            QJsonObject{{QStringLiteral("t"), QStringLiteral("2025-03-05")}})
                                << std::optional<QDateTime>();
    }
    void parseDate()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QDateTime>, expected);
        // The fallback lies years away from the times in the table, so a result that wrongly used
        // it, or wrongly failed to, cannot match by chance.
        const QDateTime now(QDate(2030, 1, 1), QTime(8, 30));
        const std::optional<QDateTime> orNull = ::parseDateOrNull(value);
        QCOMPARE(orNull.has_value(), expected.has_value());
        // parseDate and parseDateOrNull must agree on what is readable; they differ just in what
        // an unreadable value gives, the fallback or nothing.
        const QDateTime got = ::parseDate(value, now);
        QCOMPARE(got, expected.value_or(now));
        if (expected) {
            QCOMPARE(*orNull, *expected);
            QCOMPARE(got.timeSpec(), Qt::LocalTime);
            QCOMPARE(got.time(), expected->time());
        }
    }

    void toUtcIso_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QString>("expected");
        QTest::addRow("local noon") << QDateTime(QDate(2025, 3, 5), QTime(12, 0))
                                    << QStringLiteral("2025-03-05T06:00:00.000Z");
        // The fraction is padded to three digits: 9 ms is written .009, since .9 would read back
        // as 900 ms.
        QTest::addRow("milliseconds kept")
            << QDateTime(QDate(2025, 3, 5), QTime(12, 0, 7, 9)) << QStringLiteral("2025-03-05T06:00:07.009Z");
        // 03:00 on 1 March less six hours is 21:00 on 28 February, so the day and the month both
        // change.
        QTest::addRow("local early morning is the previous utc day")
            << QDateTime(QDate(2025, 3, 1), QTime(3, 0)) << QStringLiteral("2025-02-28T21:00:00.000Z");
        QTest::addRow("utc stays") << QDateTime(QDate(2025, 3, 5), QTime(6, 0), QTimeZone::utc())
                                   << QStringLiteral("2025-03-05T06:00:00.000Z");
        // 01:00 at five hours behind UTC is 06:00 UTC. The time's own offset is used here, not the
        // local zone's.
        QTest::addRow("other offset") << QDateTime(QDate(2025, 3, 5), QTime(1, 0), QTimeZone(-5 * 3600))
                                      << QStringLiteral("2025-03-05T06:00:00.000Z");
    }
    void toUtcIso()
    {
        QFETCH(QDateTime, t);
        QFETCH(QString, expected);
        QCOMPARE(::toUtcIso(t), expected);
        // What goes out reads back as the same instant.
        QCOMPARE(::parseIso(expected), std::optional<QDateTime>(t));
    }

    // Times made through one LocalOffsets read as local times do, whatever the zone: the same
    // instant, date, time and offset, and so a day later or earlier. Times in a week around a
    // change of offset are taken every 20 minutes, the rest of the year every 7 hours and 13
    // minutes, in one set of offsets that sees days far apart in turn.
    void localOffsets_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("change"); // UTC; a week around it is walked finely
        QTest::addRow("fixed offset") << QByteArray("Asia/Bishkek") << QDateTime(QDate(2025, 3, 30), QTime(1, 0), QTimeZone::utc());
        QTest::addRow("utc") << QByteArray("UTC") << QDateTime(QDate(2025, 3, 30), QTime(1, 0), QTimeZone::utc());
        // At 01:00 UTC Berlin clocks go from 02:00 to 03:00, so the local hour between them does
        // not exist that day.
        QTest::addRow("summer time begins") << QByteArray("Europe/Berlin") << QDateTime(QDate(2025, 3, 30), QTime(1, 0), QTimeZone::utc());
        // At 01:00 UTC clocks go from 03:00 back to 02:00, so the local hour from 02:00 occurs
        // twice.
        QTest::addRow("summer time ends") << QByteArray("Europe/Berlin") << QDateTime(QDate(2025, 10, 26), QTime(1, 0), QTimeZone::utc());
        QTest::addRow("half-hour zone, change at half past") << QByteArray("America/St_Johns")
                                                             << QDateTime(QDate(2025, 3, 9), QTime(5, 30), QTimeZone::utc());
        // Clocks here go back at 03:00 on 6 April local time, which is 16:00 UTC on the 5th; the
        // UTC and local dates of the change differ.
        QTest::addRow("south, change back in april") << QByteArray("Australia/Sydney")
                                                    << QDateTime(QDate(2025, 4, 5), QTime(16, 0), QTimeZone::utc());
    }
    void localOffsets()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, change);
        // Lives for one row. The dateKey tests further down expect UTC+6, so this zone must not
        // outlast the function.
        const LocalZone local(zone.constData());
        QList<qint64> times;
        const qint64 at = change.toMSecsSinceEpoch();
        // Four days on each side, in steps of 20 minutes, give 577 times. That reaches well past
        // the day before and after the change, where adding 24 hours can cross it.
        for (qint64 t = at - 4 * 86400000LL; t <= at + 4 * 86400000LL; t += 20 * 60000)
            times.append(t + 17000); // off the minute, as a reply may give
        // Marks where the closely spaced times end; the count at the end of the test covers only
        // the year's times after this index.
        const qsizetype walked = times.size();
        const qint64 yearStart = QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        // A step of 433 minutes does not divide a day, so the time of day moves on by 141 minutes
        // after every third full step round the clock and the samples do not settle on fixed
        // hours. The year gives 1218 of them.
        for (qint64 t = yearStart; t < yearStart + 366 * 86400000LL; t += (7 * 60 + 13) * 60000)
            times.append(t);

        // One object serves the whole row, so it must stay right when the times jump back from the
        // week of the change to 1 January. It is made after the zone is set, since its offsets
        // belong to that zone.
        LocalOffsets offsets;
        qsizetype fixed = 0;
        for (qsizetype i = 0; i < times.size(); ++i) {
            const qint64 t = times[i];
            const QDateTime expected = QDateTime::fromMSecsSinceEpoch(t, Qt::LocalTime);
            const QDateTime got = offsets.at(t);
            const auto where = [&] { return expected.toString(Qt::ISODateWithMs).toLatin1(); };
            QVERIFY2(got.toMSecsSinceEpoch() == t, where().constData());
            QVERIFY2(got.date() == expected.date() && got.time() == expected.time(), where().constData());
            // Date and time alone cannot tell the two passes of a repeated hour apart. In Berlin
            // on 26 October 00:30 and 01:30 UTC both read 02:30, the first at +2 hours and the
            // second at +1.
            QVERIFY2(got.offsetFromUtc() == expected.offsetFromUtc(), where().constData());
            QVERIFY2(got == expected, where().constData());
            // A time that carries a plain offset keeps it when hours are added, which goes wrong
            // across a change. In Berlin 13:00 on 29 March plus 24 hours must read 14:00, while a
            // fixed +1 hour would give 13:00. Times this close to a change therefore have to be
            // real local times.
            for (const qint64 hours : {-24, -5, 3, 24}) {
                const QDateTime g = got.addSecs(hours * 3600), e = expected.addSecs(hours * 3600);
                QVERIFY2(g.date() == e.date() && g.time() == e.time(), where().constData());
            }
            // Counts the year's times that were made with an offset rather than as local times. Of
            // 1218 samples more than 1157 must be such, so at most 60 may be local times; an
            // answer made of local times throughout would be correct but would fail here.
            if (i >= walked && got.timeSpec() != Qt::LocalTime)
                ++fixed;
        }
        // Over the year, only the days next to a change are local times.
        QVERIFY(fixed > (times.size() - walked) * 95 / 100);
    }

    void dateKey_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QString>("expected");
        QTest::addRow("5 March 2025")
            << QDateTime(QDate(2025, 3, 5), QTime(12, 0)) << QStringLiteral("2025-03-05");
        // The year is padded to four digits, which keeps keys the same length and lets them sort
        // as text in date order.
        QTest::addRow("year 987") << QDateTime(QDate(987, 1, 2), QTime(12, 0))
                                  << QStringLiteral("0987-01-02");
        QTest::addRow("31 December") << QDateTime(QDate(2025, 12, 31), QTime(23, 59))
                                     << QStringLiteral("2025-12-31");
        // The key is of the local day. 17:59 UTC is 23:59 local, still the 5th; one minute later,
        // in the next row, it is 00:00 on the 6th.
        QTest::addRow("utc 17:59 is the same local day")
            << QDateTime(QDate(2025, 3, 5), QTime(17, 59), QTimeZone::utc()) << QStringLiteral("2025-03-05");
        QTest::addRow("utc 18:00 is the next local day")
            << QDateTime(QDate(2025, 3, 5), QTime(18, 0), QTimeZone::utc()) << QStringLiteral("2025-03-06");
        QTest::addRow("utc evening crosses the month")
            << QDateTime(QDate(2025, 2, 28), QTime(20, 30), QTimeZone::utc()) << QStringLiteral("2025-03-01");
    }
    void dateKey()
    {
        QFETCH(QDateTime, t);
        QFETCH(QString, expected);
        QCOMPARE(::dateKey(t), expected);
    }

    // A QDate has no zone, so this overload has no day to shift and must just format the fields in
    // the same way.
    void dateKeyOfDate()
    {
        QCOMPARE(::dateKey(QDate(2025, 3, 5)), QStringLiteral("2025-03-05"));
        QCOMPARE(::dateKey(QDate(987, 11, 20)), QStringLiteral("0987-11-20"));
    }

    // --- JSON readers ---

    void noneGivesDefault_data()
    {
        QTest::addColumn<QJsonObject>("o");
        QTest::addRow("absent") << QJsonObject();
        QTest::addRow("null") << withK("null");
    }
    void noneGivesDefault()
    {
        QFETCH(QJsonObject, o);
        // The absent and the null row must both count as none, which the defaults below build on.
        QVERIFY(jr::isNone(o.value(k)));
        QCOMPARE(jr::text(o, k), QString());
        QCOMPARE(jr::text(o, k, QStringLiteral("d")), QStringLiteral("d"));
        // The OrNull readers keep none apart from an empty or zero value, which the plain readers
        // merge into their default.
        QCOMPARE(jr::textOrNull(o, k), std::optional<QString>());
        QCOMPARE(jr::whole(o, k, 7), qint64(7));
        QCOMPARE(jr::wholeOrNull(o, k), std::optional<qint64>());
        QCOMPARE(jr::whole32(o, k, -3), -3);
        QCOMPARE(jr::whole32OrNull(o, k), std::optional<int>());
        QCOMPARE(jr::real(o, k, 2.5), 2.5);
        QCOMPARE(jr::truth(o, k), false);
        QCOMPARE(jr::list(o, k), QJsonArray());
        QCOMPARE(jr::listOrNull(o, k), std::optional<QJsonArray>());
        QCOMPARE(jr::object(o, k), QJsonObject());
        QCOMPARE(jr::objectOrNull(o, k), std::optional<QJsonObject>());
        QCOMPARE(jr::textElements(o, k), QStringList());
        QCOMPARE(jr::texts(o, k), QStringList());
        // The one reader here with no default: a member that is required fails in the same way
        // when it is absent as when it is null.
        QVERIFY_THROWS_EXCEPTION(JsonShapeError, jr::requiredText(o, k));
    }

    void presentValuesAreRead()
    {
        const QJsonObject o
            = obj(R"({"s": "Ош", "e": "", "n": 42, "r": 1.25, "l": [1, "a"], "o": {"x": 1}})");
        const auto key = [](const char* name) { return QLatin1StringView(name); };
        QCOMPARE(jr::text(o, key("s"), QStringLiteral("d")), QStringLiteral(u"Ош"));
        // An empty text is a present value, so the fallback is not used. Likewise textOrNull gives
        // an empty text rather than nothing, and requiredText accepts it.
        QCOMPARE(jr::text(o, key("e"), QStringLiteral("d")), QString());
        QCOMPARE(jr::textOrNull(o, key("e")), std::optional<QString>(QString()));
        QCOMPARE(jr::requiredText(o, key("e")), QString());
        QCOMPARE(jr::requiredText(o, key("s")), QStringLiteral(u"Ош"));
        QCOMPARE(jr::whole(o, key("n"), 0), qint64(42));
        QCOMPARE(jr::whole32OrNull(o, key("n")), std::optional<int>(42));
        QCOMPARE(jr::real(o, key("r"), 0), 1.25);
        // A whole number is fine where a real one is expected, because JSON does not tell them
        // apart.
        QCOMPARE(jr::real(o, key("n"), 0), 42.0);
        QCOMPARE(jr::list(o, key("l")), json(R"([1, "a"])").toArray());
        QCOMPARE(jr::listOrNull(o, key("l")), std::optional<QJsonArray>(json(R"([1, "a"])").toArray()));
        QCOMPARE(jr::object(o, key("o")), obj(R"({"x": 1})"));
        QCOMPARE(jr::objectOrNull(o, key("o")), std::optional<QJsonObject>(obj(R"({"x": 1})")));
        QCOMPARE(jr::asObject(o.value(key("o")), key("o")), obj(R"({"x": 1})"));
    }

    void wrongKindThrows_data()
    {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<QJsonObject>("o");
        // null is left out on purpose: most readers take it as none, as noneGivesDefault shows.
        // The empty and the filled list are both here because a reader might check the kind only
        // when there are elements.
        const QList<const char*> values = {R"("7")", "7", "1.5", "true", "false", "[]", R"(["a"])", "{}"};
        for (const KindReader& r : kindReaders()) {
            for (const char* v : values) {
                const QJsonObject o = withK(v);
                // Skips the pairs a reader accepts. For whole that is 7 and 1.5, which leaves six
                // rows that must throw.
                if (r.accepts.contains(o.value(k).type()))
                    continue;
                QTest::addRow("%s %s", r.name, v) << r.read << o;
            }
        }
    }
    void wrongKindThrows()
    {
        QFETCH(Reader, read);
        QFETCH(QJsonObject, o);
        QVERIFY_THROWS_EXCEPTION(JsonShapeError, read(o));
    }

    void whole_data()
    {
        QTest::addColumn<QJsonObject>("o");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<int>("expected32");
        QTest::addRow("integer") << withK("1500") << qint64(1500) << 1500;
        QTest::addRow("fraction truncated") << withK("1500.7") << qint64(1500) << 1500;
        // Truncation goes toward zero, so -2.9 gives -2; rounding down would give -3.
        QTest::addRow("negative toward zero") << withK("-2.9") << qint64(-2) << -2;
        QTest::addRow("small negative is 0") << withK("-0.5") << qint64(0) << 0;
        QTest::addRow("integral double") << withK("1500.0") << qint64(1500) << 1500;
        QTest::addRow("exponent") << withK("1e3") << qint64(1000) << 1000;
        QTest::addRow("exact beyond 2^53")
            << withK("9007199254740993") << qint64(9007199254740993LL) << kMax32;
        QTest::addRow("max") << withK("9223372036854775807") << kMax64 << kMax32;
        QTest::addRow("min") << withK("-9223372036854775808") << kMin64 << kMin32;
        // 1e19 is above the largest qint64, about 9.22e18. Out-of-range numbers go to the nearest
        // limit instead of wrapping or throwing.
        QTest::addRow("above the range clamps") << withK("1e19") << kMax64 << kMax32;
        QTest::addRow("far above the range clamps") << withK("1e300") << kMax64 << kMax32;
        QTest::addRow("below the range clamps") << withK("-1e19") << kMin64 << kMin32;
        QTest::addRow("int max") << withK("2147483647") << qint64(kMax32) << kMax32;
        QTest::addRow("int max with a fraction") << withK("2147483647.9") << qint64(kMax32) << kMax32;
        QTest::addRow("above int clamps 32") << withK("2147483648") << qint64(2147483648LL) << kMax32;
        QTest::addRow("int min") << withK("-2147483648") << qint64(kMin32) << kMin32;
        // The 64-bit reader just cuts the fraction, giving -3000000000, while the 32-bit one stops
        // at -2147483648.
        QTest::addRow("below int clamps 32") << withK("-3000000000.5") << qint64(-3000000000LL) << kMin32;
    }
    void whole()
    {
        QFETCH(QJsonObject, o);
        QFETCH(qint64, expected);
        QFETCH(int, expected32);
        // The fallback 123 is no row's expected value, so a reader that used it for a present
        // number would be noticed.
        QCOMPARE(jr::whole(o, k, 123), expected);
        QCOMPARE(jr::wholeOrNull(o, k), std::optional<qint64>(expected));
        QCOMPARE(jr::whole32(o, k, 123), expected32);
        QCOMPARE(jr::whole32OrNull(o, k), std::optional<int>(expected32));
    }

    void truncateNumber_data()
    {
        QTest::addColumn<double>("d");
        QTest::addColumn<qint64>("expected");
        QTest::addRow("fraction") << 1500.7 << qint64(1500);
        QTest::addRow("negative fraction") << -2.9 << qint64(-2);
        // 2^63 is one more than kMax64, and converting it to qint64 directly is undefined
        // behaviour in C++. A check written as d > kMax64 would miss it, because kMax64 itself
        // rounds up to 2^63 as a double.
        QTest::addRow("2^63 clamps") << 9223372036854775808.0 << kMax64;
        QTest::addRow("-2^63 is the minimum") << -9223372036854775808.0 << kMin64;
        // 2^63 - 1024, the next double down, fits and must come through exact and not clamped.
        QTest::addRow("largest double below 2^63") << 9223372036854774784.0 << qint64(9223372036854774784LL);
        QTest::addRow("infinity") << std::numeric_limits<double>::infinity() << kMax64;
        QTest::addRow("minus infinity") << -std::numeric_limits<double>::infinity() << kMin64;
        // NaN compares false with any limit, so range checks alone do not catch it; it has to be
        // given 0 explicitly or by a test that it fails.
        QTest::addRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    }
    void truncateNumber()
    {
        QFETCH(double, d);
        QFETCH(qint64, expected);
        QCOMPARE(jr::truncateNumber(d), expected);
    }

    // Only a JSON true is true. Other kinds give false and do not throw, so neither 1 nor the text
    // "true" can switch something on.
    void truth_data()
    {
        QTest::addColumn<QJsonObject>("o");
        QTest::addColumn<bool>("expected");
        QTest::addRow("true") << withK("true") << true;
        QTest::addRow("false") << withK("false") << false;
        QTest::addRow("absent") << withK(nullptr) << false;
        QTest::addRow("null") << withK("null") << false;
        QTest::addRow("number 1") << withK("1") << false;
        QTest::addRow("text true") << withK(R"("true")") << false;
        QTest::addRow("object") << withK(R"({"a": true})") << false;
    }
    void truth()
    {
        QFETCH(QJsonObject, o);
        QFETCH(bool, expected);
        QCOMPARE(jr::truth(o, k), expected);
    }

    void textLists_data()
    {
        QTest::addColumn<QJsonObject>("o");
        QTest::addColumn<QStringList>("elements");
        QTest::addColumn<bool>("allTexts");
        QTest::addRow("only texts") << withK(R"(["b", "a", ""])")
                                    << QStringList{QStringLiteral("b"), QStringLiteral("a"), QString()}
                                    << true;
        // With no elements there is none of the wrong kind, so texts accepts it and gives an empty
        // list.
        QTest::addRow("empty list") << withK("[]") << QStringList() << true;
        // Elements that are not texts are skipped, and lists and objects are not searched: the "x"
        // and "z" inside them do not appear.
        QTest::addRow("mixed keeps the texts in order")
            << withK(R"(["a", 1, null, true, ["x"], {"y": "z"}, "b"])")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")} << false;
        QTest::addRow("no texts") << withK("[1, 2]") << QStringList() << false;
    }
    void textLists()
    {
        QFETCH(QJsonObject, o);
        QFETCH(QStringList, elements);
        QFETCH(bool, allTexts);
        QCOMPARE(jr::textElements(o, k), elements);
        // The two readers agree when all elements are texts. Otherwise textElements still gives
        // what it can, while texts rejects the whole list for one wrong element.
        if (allTexts)
            QCOMPARE(jr::texts(o, k), elements);
        else
            QVERIFY_THROWS_EXCEPTION(JsonShapeError, jr::texts(o, k));
    }

    void asObjectOfElements()
    {
        // asObject takes a value rather than an object and a key, so it can check list elements;
        // the name passed with it is that of the list.
        const QJsonArray a = json(R"([{"id": "1"}, "x", null])").toArray();
        QCOMPARE(jr::asObject(a.at(0), QLatin1StringView("workers")), obj(R"({"id": "1"})"));
        QVERIFY_THROWS_EXCEPTION(JsonShapeError, jr::asObject(a.at(1), QLatin1StringView("workers")));
        QVERIFY_THROWS_EXCEPTION(JsonShapeError, jr::asObject(a.at(2), QLatin1StringView("workers")));
        // A null value throws here, whereas jr::object gives an empty object for a null member.
        QVERIFY_THROWS_EXCEPTION(JsonShapeError, jr::asObject(QJsonValue(), QLatin1StringView("workers")));
    }

    void textForm_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("text") << json(R"("abc")") << QStringLiteral("abc");
        QTest::addRow("empty text") << json(R"("")") << QString();
        // A text "null" and a JSON null come out the same, so the form cannot be turned back into
        // the value it came from.
        QTest::addRow("text that looks like null") << json(R"("null")") << QStringLiteral("null");
        QTest::addRow("integer") << json("996555") << QStringLiteral("996555");
        QTest::addRow("negative integer") << json("-42") << QStringLiteral("-42");
        QTest::addRow("zero") << json("0") << QStringLiteral("0");
        // A double with no fraction is written as an integer, so 1 and 1.0 have the same form.
        QTest::addRow("1.0 as an integer") << json("1.0") << QStringLiteral("1");
        QTest::addRow("1.5") << json("1.5") << QStringLiteral("1.5");
        QTest::addRow("-0.25") << json("-0.25") << QStringLiteral("-0.25");
        // The fewest digits that still read back as the same double, not its longer exact
        // expansion.
        QTest::addRow("0.1 shortest") << json("0.1") << QStringLiteral("0.1");
        QTest::addRow("exact beyond 2^53") << json("9007199254740993") << QStringLiteral("9007199254740993");
        QTest::addRow("true") << json("true") << QStringLiteral("true");
        QTest::addRow("false") << json("false") << QStringLiteral("false");
        QTest::addRow("null") << json("null") << QStringLiteral("null");
        QTest::addRow("undefined") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("null");
        QTest::addRow("list compact") << json(R"([1, "a", null])") << QStringLiteral(R"([1,"a",null])");
        QTest::addRow("object compact") << json(R"({"a": 1})") << QStringLiteral(R"({"a":1})");
    }
    void textForm()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(jr::textForm(value), expected);
    }

    // Ids read from replies: a number by its digits (never "1.23457e+06"), nothing for none.
    void idText()
    {
        // Null and absent members give an empty id, where textForm would give the text "null",
        // which could pass for a real id. The last number is 2^53 + 1 again, so an id that large
        // must not pass through a double.
        const QJsonObject o = obj(R"({"a":1234567,"b":"o/1","c":null,"d":9007199254740993})");
        QCOMPARE(jr::idText(o, QLatin1StringView("a")), QStringLiteral("1234567"));
        QCOMPARE(jr::idText(o, QLatin1StringView("b")), QStringLiteral("o/1"));
        QCOMPARE(jr::idText(o, QLatin1StringView("c")), QString());
        QCOMPARE(jr::idText(o, QLatin1StringView("absent")), QString());
        QCOMPARE(jr::idText(o, QLatin1StringView("d")), QStringLiteral("9007199254740993"));
    }
};

QTEST_GUILESS_MAIN(TestValues)
#include "test_values.moc"
