/*
 * Tests the rules behind the client base, the reports and the place editor as plain functions,
 * without widgets or a server. Bookings are built by hand around a fixed moment, and prices and
 * titles are passed in as functions, so the expected figures can be worked out from the tables.
 * Helpers turn clients and figures into short lines of text, which lets one comparison cover many
 * fields and makes a failure readable. The client rules group bookings first and then search and
 * order the groups; the report rules sum up a period and compare it with the one before; the
 * editor rules work on a form.
 */
#include "screens/place/reports_logic.h"
#include "screens/place/salon_clients.h"
#include "screens/place/salon_edit_logic.h"

#include "support/local_zone.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// 10:00 on a Wednesday, in the tests' zone (no daylight saving).
const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));

// A type of its own around the bookings, registered below with Qt's meta types, so that a data
// table can hold a list of them in one column.
struct Visits {
    QList<Booking> list;
};

// One booking: client, phone, start, status, services, master, place.
Booking visit(const QString& client, const QString& phone, const QDateTime& start,
              BookingStatus status = BookingStatus::completed, const QStringList& services = {u"cut"_s},
              const QString& worker = {}, const QString& place = u"p1"_s)
{
    // The counter runs on across the whole program, so ids differ between bookings even from one
    // data table to the next.
    static int next = 0;
    Booking b;
    b.id = u"b%1"_s.arg(++next);
    b.providerId = place;
    b.clientName = client;
    b.clientPhone = phone;
    b.serviceIds = services;
    b.startAt = start;
    b.status = status;
    // Without a name the worker field stays unset, and the reports then show a row without a name,
    // printed as a question mark.
    if (!worker.isEmpty())
        b.worker = worker;
    return b;
}

// The usual hour is noon while now is 10:00. daysAgo(0) is thus still to come, and daysAgo(7) is a
// little less than seven full days back.
QDateTime daysAgo(int days, QTime at = QTime(12, 0)) { return QDateTime(now.date().addDays(-days), at); }

// Stands in for the price list. An id that is not in it adds 0; a haircut with colouring makes 1
// 000 + 250 = 1 250.
qint64 price(const Booking& b)
{
    static const QHash<QString, qint64> prices{{u"cut"_s, 1000}, {u"color"_s, 250}, {u"nails"_s, 995}, {u"free"_s, 0}};
    qint64 sum = 0;
    for (const QString& id : b.serviceIds)
        sum += prices.value(id);
    return sum;
}

// Unknown ids are left out, so a booking made up of nothing else has an empty title.
QString title(const Booking& b)
{
    static const QHash<QString, QString> titles{
        {u"cut"_s, u"Стрижка"_s}, {u"color"_s, u"Окрашивание"_s}, {u"nails"_s, u"Маникюр"_s}, {u"free"_s, u"Чай"_s}};
    QStringList out;
    for (const QString& id : b.serviceIds)
        if (titles.contains(id))
            out.append(titles.value(id));
    return out.join(u" + "_s);
}

// A client as one line: name | phone | bookings | visits | no-shows | spent | last visit | next visit.
QString line(const clients::SalonClient& c)
{
    // Rows counts the client's bookings whatever their status, and visits the completed ones, so
    // the two may differ. A dash stands for no next visit.
    return u"%1|%2|%3|%4|%5|%6|%7|%8"_s.arg(c.name, c.phone)
        .arg(c.rows.size())
        .arg(c.visits)
        .arg(c.noShows)
        .arg(c.spent)
        .arg(c.lastVisit.toString(u"MM-dd"_s), c.nextVisit ? c.nextVisit->toString(u"MM-dd"_s) : u"-"_s);
}

QStringList lines(const QList<clients::SalonClient>& all)
{
    QStringList out;
    for (const clients::SalonClient& c : all)
        out << line(c);
    return out;
}

// The figures that matter in one line each.
QString totals(const reports::Figures& f)
{
    // The change is a dash when it has no value, which is different from a change of 0.
    return u"revenue %1, before %2, change %3, visits %4, average %5, clients %6, no-shows %7%"_s.arg(f.revenue)
        .arg(f.previousRevenue)
        .arg(f.change ? QString::number(*f.change) : u"-"_s)
        .arg(f.visits)
        .arg(f.averageCheck)
        .arg(f.clients)
        .arg(f.noShowPercent);
}

QString days(const reports::Figures& f)
{
    // Lists the days that earned something as index=amount. Index 0 is the oldest day of the
    // period and the last index is today.
    QStringList out;
    for (qsizetype i = 0; i < f.daily.size(); ++i)
        if (f.daily.at(i) != 0)
            out << u"%1=%2"_s.arg(i).arg(f.daily.at(i));
    return out.join(u' ');
}

QString masters(const reports::Figures& f)
{
    // A master is written as name revenue/visits.
    QStringList out;
    for (const reports::MasterRow& m : f.masters)
        out << u"%1 %2/%3"_s.arg(m.name.value_or(u"?"_s)).arg(m.revenue).arg(m.visits);
    return out.join(u"; "_s);
}

QString services(const reports::Figures& f)
{
    QStringList out;
    for (const reports::ServiceRow& s : f.services)
        out << u"%1×%2"_s.arg(s.title).arg(s.count);
    return out.join(u"; "_s);
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and must be
// used at global scope. It has to come before the first addColumn with this type.
Q_DECLARE_METATYPE(Visits)

class TestPlaceRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- the client base ----

    void grouping_data()
    {
        QTest::addColumn<Visits>("bookings");
        QTest::addColumn<QStringList>("clients");
        // The local and the international spelling lead to the same number. Name and phone are
        // both taken from the newest booking.
        QTest::addRow("phone spellings are one client")
            << Visits{{visit(u"Айпери"_s, u"0555 12-34-56"_s, daysAgo(3)),
                       visit(u"Айпери С."_s, u"+996 555 123 456"_s, daysAgo(1))}}
            << QStringList{u"Айпери С.|+996 555 123 456|2|2|0|2000|03-04|-"_s};
        // A dash holds no digits, so it counts as no phone and the booking is grouped by name.
        // Aida and aida differ in case and stay apart.
        QTest::addRow("phoneless names merge only when exact")
            << Visits{{visit(u"Aida"_s, QString(), daysAgo(3)), visit(u"aida"_s, QString(), daysAgo(2)),
                       visit(u"Aida"_s, u"—"_s, daysAgo(1))}}
            << QStringList{u"Aida|—|2|2|0|2000|03-04|-"_s, u"aida||1|1|0|1000|03-03|-"_s};
        // The first name has the same digits as the second client's number in full form, yet the
        // two must not merge.
        QTest::addRow("a name of digits is no phone")
            << Visits{{visit(u"996555123456"_s, QString(), daysAgo(2)), visit(u"Бек"_s, u"555123456"_s, daysAgo(1))}}
            << QStringList{u"996555123456||1|1|0|1000|03-03|-"_s, u"Бек|555123456|1|1|0|1000|03-04|-"_s};
        // The last visit is the latest booking, 8 March, even though it is still to come. The next
        // visit is the nearest one ahead, 6 March, and a booking waiting for approval counts as
        // such.
        QTest::addRow("the upcoming booking names the client and is the last visit")
            << Visits{{visit(u"Жылдыз"_s, u"0700111222"_s, daysAgo(10)),
                       visit(u"Жылдыз А."_s, u"+996700111222"_s, now.addDays(3), BookingStatus::booked),
                       visit(u"Жылдыз"_s, u"0700111222"_s, now.addDays(1), BookingStatus::pendingApproval)}}
            << QStringList{u"Жылдыз А.|+996700111222|3|1|0|1000|03-08|03-06"_s};
        // The canceled booking is the latest and so gives the last visit, but it is no next visit.
        // Three bookings come down to one visit and one no-show, and only the visit adds to the
        // money spent.
        QTest::addRow("canceled and no-show count in the history only")
            << Visits{{visit(u"Мээрим"_s, u"0700333444"_s, daysAgo(5)),
                       visit(u"Мээрим"_s, u"0700333444"_s, daysAgo(2), BookingStatus::noShow),
                       visit(u"Мээрим"_s, u"0700333444"_s, now.addDays(2), BookingStatus::canceled)}}
            << QStringList{u"Мээрим|0700333444|3|1|1|1000|03-07|-"_s};
        // A next visit must lie after now as well as be booked. This one adds to the bookings, not
        // to the visits or the sum.
        QTest::addRow("a past booking still booked is no next visit")
            << Visits{{visit(u"Элина"_s, u"0555777888"_s, daysAgo(1), BookingStatus::booked)}}
            << QStringList{u"Элина|0555777888|1|0|0|0|03-04|-"_s};
        // The first client stays first although its newest booking closes the list. Sorting is
        // left to shownClients.
        QTest::addRow("clients in the order they first appear")
            << Visits{{visit(u"Б"_s, u"0700000002"_s, daysAgo(9)), visit(u"А"_s, u"0700000001"_s, daysAgo(1)),
                       visit(u"Б"_s, u"0700000002"_s, daysAgo(0, QTime(8, 0)))}}
            << QStringList{u"Б|0700000002|2|2|0|2000|03-05|-"_s, u"А|0700000001|1|1|0|1000|03-04|-"_s};
        QTest::addRow("no bookings, no clients") << Visits{} << QStringList{};
        // The first two phones have the same nineteen digits. The third differs in the last digit
        // alone and must remain a client of its own.
        QTest::addRow("phones of too many digits to pack are one client by their digits")
            << Visits{{visit(u"Анна"_s, u"+1 234 567 890 123 456 789"_s, daysAgo(2)),
                       visit(u"Анна Б."_s, u"1234567890123456789"_s, daysAgo(1)),
                       visit(u"Ира"_s, u"1234567890123456780"_s, daysAgo(3))}}
            << QStringList{u"Анна Б.|1234567890123456789|2|2|0|2000|03-04|-"_s,
                           u"Ира|1234567890123456780|1|1|0|1000|03-02|-"_s};
        // Forty bookings of one client, the newest in the middle, and two pairs that start together
        // (each pair keeps the list's order: the first of a pair names the client).
        Visits many;
        // 7 and 40 have no common factor, so i * 7 % 40 takes each value from 0 to 39 once. The
        // bookings thus lie 5 to 44 days back, in scrambled order.
        for (int i = 0; i < 40; ++i)
            many.list << visit(u"Гость %1"_s.arg(i), u"0700 555 000"_s, daysAgo(5 + (i * 7) % 40));
        // These two start together and later than the rest. The one at 20 comes first in the list,
        // so it names the client.
        many.list[20] = visit(u"Последний"_s, u"0700555000"_s, daysAgo(1));
        many.list[30] = visit(u"Тоже последний"_s, u"0700555000"_s, daysAgo(1));
        QTest::addRow("many bookings of one client, newest first, ties in the list's order")
            << many << QStringList{u"Последний|0700555000|40|40|0|40000|03-04|-"_s};
        // The same rule for ties on three bookings: two start together, and the first of them
        // gives the name and the spelling of the phone.
        Visits few;
        few.list << visit(u"Первая"_s, u"0555 111 222"_s, daysAgo(2)) << visit(u"Вторая"_s, u"555111222"_s, daysAgo(2))
                 << visit(u"Старая"_s, u"0555111222"_s, daysAgo(4));
        QTest::addRow("a few bookings that start together keep the list's order")
            << few << QStringList{u"Первая|0555 111 222|3|3|0|3000|03-03|-"_s};
    }

    void grouping()
    {
        QFETCH(Visits, bookings);
        QFETCH(QStringList, clients);
        // The moment is passed in and not read from the clock, so that what is past and what is
        // ahead stays fixed.
        const QList<clients::SalonClient> grouped = clients::groupClients(bookings.list, now, price);
        QCOMPARE(lines(grouped), clients);
        for (const clients::SalonClient& c : grouped) {
            // historyOf picks the client's bookings out of the same list that was grouped. Equal
            // starts are allowed, hence >= in the check.
            const QList<Booking> history = clients::historyOf(c, bookings.list);
            for (qsizetype i = 1; i < history.size(); ++i)
                QVERIFY(history.at(i - 1).startAt >= history.at(i).startAt);
        }
    }

    void awardFromFiveVisits_data()
    {
        QTest::addColumn<int>("completed");
        QTest::addColumn<bool>("award");
        // The two rows sit on either side of the limit. With the two extra bookings added below,
        // four visits make six bookings and still do not suffice.
        QTest::addRow("4") << 4 << false;
        QTest::addRow("5") << 5 << true;
    }

    void awardFromFiveVisits()
    {
        QFETCH(int, completed);
        QFETCH(bool, award);
        QList<Booking> list;
        for (int i = 0; i < completed; ++i)
            list << visit(u"Анна"_s, u"0555000111"_s, daysAgo(i + 1));
        // Other statuses never count towards it.
        list << visit(u"Анна"_s, u"0555000111"_s, daysAgo(20), BookingStatus::noShow)
             << visit(u"Анна"_s, u"0555000111"_s, daysAgo(21), BookingStatus::canceled);
        const QList<clients::SalonClient> grouped = clients::groupClients(list, now, price);
        // One group is expected, which also makes first() below valid.
        QCOMPARE(grouped.size(), 1);
        QCOMPARE(clients::isRegular(grouped.first()), award);
    }

    void searchAndOrder_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("names");
        using O = clients::ClientOrder;
        // Orders by the latest booking: two days ahead, then 2, 5 and 40 days back. The canceled
        // booking of the last client still gives a date.
        QTest::addRow("recent: the upcoming booking first") << QString() << int(O::recent)
                                                            << QStringList{u"Бермет"_s, u"Айгуль"_s, u"Нурлан"_s, u"Олег"_s};
        // Counts completed visits: 3, 2, 1 and 0.
        QTest::addRow("frequent") << QString() << int(O::frequent)
                                  << QStringList{u"Айгуль"_s, u"Нурлан"_s, u"Бермет"_s, u"Олег"_s};
        // The second client spent 1 000 + 250 + 995 and later 995, 3 240 in all, which beats three
        // haircuts for 3 000.
        QTest::addRow("top spend") << QString() << int(O::topSpend)
                                   << QStringList{u"Нурлан"_s, u"Айгуль"_s, u"Бермет"_s, u"Олег"_s};
        // Spaces around the search are dropped, and the letters match whatever their case.
        QTest::addRow("lower case finds capitals") << u"  айг "_s << int(O::recent) << QStringList{u"Айгуль"_s};
        // The dash is ignored. The digits 1234 occur in 0700 123 456 and in 0555 123 499.
        QTest::addRow("digits of the phone") << u"12-34"_s << int(O::recent) << QStringList{u"Бермет"_s, u"Нурлан"_s};
        // The stored phone starts with +996 where the search starts with 0, so the digits as typed
        // do not occur in it; the local form has to be brought into line first.
        QTest::addRow("a local number finds the full one") << u"0700 000 777"_s << int(O::recent)
                                                            << QStringList{u"Олег"_s};
        // A search without digits must not be tried on phones: an empty string of digits would be
        // found in each of them.
        QTest::addRow("no digits: names only") << u"+"_s << int(O::recent) << QStringList{};
        QTest::addRow("nobody") << u"zz"_s << int(O::frequent) << QStringList{};
    }

    void searchAndOrder()
    {
        QFETCH(QString, search);
        QFETCH(int, order);
        QFETCH(QStringList, names);
        const QList<Booking> list{
            visit(u"Айгуль"_s, u"0555 000 001"_s, daysAgo(2)), visit(u"Айгуль"_s, u"0555 000 001"_s, daysAgo(4)),
            visit(u"Айгуль"_s, u"0555 000 001"_s, daysAgo(6)),
            visit(u"Нурлан"_s, u"0555 123 499"_s, daysAgo(5), BookingStatus::completed, {u"cut"_s, u"color"_s, u"nails"_s}),
            visit(u"Нурлан"_s, u"0555 123 499"_s, daysAgo(8), BookingStatus::completed, {u"nails"_s}),
            visit(u"Бермет"_s, u"0700 123 456"_s, now.addDays(2), BookingStatus::booked),
            visit(u"Бермет"_s, u"0700 123 456"_s, daysAgo(30)),
            visit(u"Олег"_s, u"+996 700 000 777"_s, daysAgo(40), BookingStatus::canceled)};
        // groupClients keeps the order of first appearance, so the order checked below comes from
        // shownClients.
        const QList<clients::SalonClient> grouped = clients::groupClients(list, now, price);
        QStringList shown;
        // shownClients gives positions in grouped, not copies of the clients.
        for (const qsizetype i : clients::shownClients(grouped, search, clients::ClientOrder(order)))
            shown << grouped.at(i).name;
        QCOMPARE(shown, names);
    }

    // The search reads names in lower case as QString::toLower makes it, whatever the letters.
    void searchFindsAnyCase_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("Ё in lower case") << u"ёлкин"_s << QStringList{u"ЁЛКИН Ёж"_s};
        QTest::addRow("Ѐ and Latin capitals") << u"ѐva"_s << QStringList{u"ЀVA"_s};
        // Lower case turns this one letter into an i followed by a combining dot, so a name may
        // grow longer. The search has to contain the dot as well.
        QTest::addRow("a dotted capital I lowers to two units") << u"i\u0307lker"_s << QStringList{u"İlker"_s};
        // The combining dot stands between i and l, so plain ilker is not a part of the lowered
        // name.
        QTest::addRow("not to a plain i") << u"ilker"_s << QStringList{};
        QTest::addRow("letters beyond Russian") << u"өмүр ğ"_s << QStringList{u"ӨМҮР Ğ"_s};
        QTest::addRow("Greek capitals") << u"σοφια"_s << QStringList{u"ΣΟΦΙΑ"_s};
    }

    void searchFindsAnyCase()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        const QList<Booking> list{visit(u"ЁЛКИН Ёж"_s, u"0555 000 001"_s, daysAgo(1)),
                                  visit(u"ЀVA"_s, u"0555 000 002"_s, daysAgo(2)),
                                  visit(u"İlker"_s, u"0555 000 003"_s, daysAgo(3)),
                                  visit(u"ӨМҮР Ğ"_s, u"0555 000 004"_s, daysAgo(4)),
                                  visit(u"ΣΟΦΙΑ"_s, u"0555 000 005"_s, daysAgo(5))};
        const QList<clients::SalonClient> grouped = clients::groupClients(list, now, price);
        QStringList shown;
        for (const qsizetype i : clients::shownClients(grouped, search, clients::ClientOrder::recent)) {
            shown << grouped.at(i).name;
            // Each client carries its name in lower case for the search. It has to agree with what
            // toLower gives, or some letters would not be found.
            QCOMPARE(grouped.at(i).nameLower, grouped.at(i).name.toLower());
        }
        QCOMPARE(shown, names);
    }

    // ---- reports ----

    void percentRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<qint64>("percent");
        QTest::addRow("+25") << qint64(250) << qint64(1000) << qint64(25);
        // A part may be negative, as it is when revenue falls. -5 of 1 000 is -0.5%, and the half
        // goes away from zero, to -1.
        QTest::addRow("-0.5 rounds to -1") << qint64(-5) << qint64(1000) << qint64(-1);
        QTest::addRow("+0.5 rounds to 1") << qint64(5) << qint64(1000) << qint64(1);
        QTest::addRow("-0.4 rounds to 0") << qint64(-4) << qint64(1000) << qint64(0);
        QTest::addRow("2 of 3") << qint64(2) << qint64(3) << qint64(67);
        QTest::addRow("1 of 3") << qint64(1) << qint64(3) << qint64(33);
        // Multiplying this part by 100 before dividing would not fit into 64 bits, whose largest
        // signed value is about 9.2 * 10^18.
        QTest::addRow("huge amounts do not overflow") << qint64(9'000'000'000'000'000'000) << qint64(9'000'000'000'000'000'000)
                                                      << qint64(100);
    }

    void percentRoundsHalvesAwayFromZero()
    {
        QFETCH(qint64, part);
        QFETCH(qint64, whole);
        QFETCH(qint64, percent);
        QCOMPARE(reports::percent(part, whole), percent);
    }

    void aggregate_data()
    {
        QTest::addColumn<Visits>("bookings");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("masters");
        QTest::addColumn<QString>("services");
        const QString a = u"Айгерим"_s;
        const QString b = u"Бермет"_s;
        // The booked visit counts towards clients and services though not towards visits or
        // revenue. The canceled one counts nowhere.
        QTest::addRow("an empty period still lists what is booked")
            << Visits{{visit(u"К"_s, u"0700000001"_s, daysAgo(1), BookingStatus::booked),
                       visit(u"К"_s, u"0700000001"_s, daysAgo(2), BookingStatus::canceled)}}
            << 30 << u"revenue 0, before 0, change -, visits 0, average 0, clients 1, no-shows 0%"_s << QString()
            << QString() << u"Стрижка×1"_s;
        // 1 250 against 1 000 is a rise of 25%. In a week today is bar 6, so yesterday is bar 5.
        QTest::addRow("rising a quarter (week)")
            << Visits{{visit(u"К"_s, u"1"_s, daysAgo(1), BookingStatus::completed, {u"cut"_s, u"color"_s}, a),
                       visit(u"Л"_s, u"2"_s, daysAgo(9), BookingStatus::completed, {u"cut"_s}, a)}}
            << 7 << u"revenue 1250, before 1000, change 25, visits 1, average 1250, clients 1, no-shows 0%"_s
            << u"5=1250"_s << u"Айгерим 1250/1"_s << u"Стрижка + Окрашивание×1"_s;
        // 995 against 1 000 is -0.5%, rounded to -1. Three days back in a month is bar 29 - 3 =
        // 26. The master of the period before does not enter the ranking.
        QTest::addRow("falling half a percent rounds to one (month)")
            << Visits{{visit(u"К"_s, u"1"_s, daysAgo(3), BookingStatus::completed, {u"nails"_s}, a),
                       visit(u"Л"_s, u"2"_s, daysAgo(40), BookingStatus::completed, {u"cut"_s}, b)}}
            << 30 << u"revenue 995, before 1000, change -1, visits 1, average 995, clients 1, no-shows 0%"_s
            << u"26=995"_s << u"Айгерим 995/1"_s << u"Маникюр×1"_s;
        // 80 days back is bar 89 - 80 = 9. Equal sums give a change of 0, not a missing one, since
        // there was revenue to compare with.
        QTest::addRow("equal revenue is no change (quarter)")
            << Visits{{visit(u"К"_s, u"1"_s, daysAgo(80)), visit(u"Л"_s, u"2"_s, daysAgo(100))}} << 90
            << u"revenue 1000, before 1000, change 0, visits 1, average 1000, clients 1, no-shows 0%"_s << u"9=1000"_s
            << u"? 1000/1"_s << u"Стрижка×1"_s;
        // Two no-shows of three bookings make 67%, as the canceled one is left out of the whole.
        // The first two share a phone in two spellings and are one client, so the count is 2.
        // No-shows are not listed among the services either.
        QTest::addRow("two no-shows of three")
            << Visits{{visit(u"К"_s, u"0700000001"_s, daysAgo(1)),
                       visit(u"К"_s, u"+996700000001"_s, daysAgo(2), BookingStatus::noShow),
                       visit(u"Л"_s, QString(), daysAgo(3), BookingStatus::noShow),
                       visit(u"М"_s, QString(), daysAgo(4), BookingStatus::canceled)}}
            << 7 << u"revenue 1000, before 0, change -, visits 1, average 1000, clients 2, no-shows 67%"_s << u"5=1000"_s
            << u"? 1000/1"_s << u"Стрижка×1"_s;
        // A period includes its end and leaves out its start. The visit at exactly now counts, the
        // one exactly seven days back falls into the period before, and the one exactly fourteen
        // days back into neither.
        QTest::addRow("the window's edges: later today out, the start in the period before")
            << Visits{{visit(u"К"_s, u"1"_s, now.addSecs(3600)), visit(u"Л"_s, u"2"_s, now.addDays(-7)),
                       visit(u"М"_s, u"3"_s, now), visit(u"Н"_s, u"4"_s, now.addDays(-14))}}
            << 7 << u"revenue 1000, before 1000, change 0, visits 1, average 1000, clients 1, no-shows 0%"_s << u"6=1000"_s
            << u"? 1000/1"_s << u"Стрижка×1"_s;
        // At noon seven days back it is 6 days and 22 hours ago, so the visit lies in the window.
        // Its calendar day is the seventh before today, though, one before the first of the seven
        // bars.
        QTest::addRow("a week back, later in the day: revenue but no bar")
            << Visits{{visit(u"К"_s, u"1"_s, daysAgo(7, QTime(12, 0))), visit(u"Л"_s, u"2"_s, daysAgo(0, QTime(9, 0)))}}
            << 7 << u"revenue 2000, before 0, change -, visits 2, average 1000, clients 2, no-shows 0%"_s << u"6=1000"_s
            << u"? 2000/2"_s << u"Стрижка×2"_s;
        // The visit stays in the counts and in the master's row although it brings nothing. No day
        // earned, so the text of the bars is empty.
        QTest::addRow("free visits: revenue 0 but counted")
            << Visits{{visit(u"К"_s, u"1"_s, daysAgo(1), BookingStatus::completed, {u"free"_s}, b)}} << 7
            << u"revenue 0, before 0, change -, visits 1, average 0, clients 1, no-shows 0%"_s << QString()
            << u"Бермет 0/1"_s << u"Чай×1"_s;
        // The bar of day 26 holds two visits, 1 000 + 1 250. Revenue of 3 500 over four completed
        // visits averages 875, while the visit in progress and the booked one add to clients and
        // services only. The unnamed master and the last one tie at 1 000 and keep the order of
        // the list. The unknown service has an empty title, hence the bare ×1.
        QTest::addRow("masters by revenue, ties as they came; combinations apart")
            << Visits{{visit(u"К"_s, u"1"_s, daysAgo(1), BookingStatus::completed, {u"color"_s}, b),
                       visit(u"Л"_s, u"2"_s, daysAgo(2), BookingStatus::completed, {u"cut"_s}),
                       visit(u"М"_s, u"3"_s, daysAgo(3), BookingStatus::completed, {u"cut"_s}, a),
                       visit(u"Н"_s, u"4"_s, daysAgo(3), BookingStatus::completed, {u"cut"_s, u"color"_s}, b),
                       visit(u"О"_s, u"5"_s, daysAgo(4), BookingStatus::inProgress, {u"cut"_s}, a),
                       visit(u"П"_s, u"6"_s, daysAgo(4), BookingStatus::booked, {u"unknown"_s}, a)}}
            << 30
            << u"revenue 3500, before 0, change -, visits 4, average 875, clients 6, no-shows 0%"_s
            << u"26=2250 27=1000 28=250"_s << u"Бермет 1500/2; ? 1000/1; Айгерим 1000/1"_s
            << u"Стрижка×3; Окрашивание×1; Стрижка + Окрашивание×1; ×1"_s;
    }

    void aggregate()
    {
        QFETCH(Visits, bookings);
        QFETCH(int, period);
        QFETCH(QString, totals);
        QFETCH(QString, days);
        QFETCH(QString, masters);
        QFETCH(QString, services);
        // This form takes bookings directly, with the functions that price and name them. The test
        // of scope below uses the one that takes prepared facts.
        const reports::Figures f = reports::aggregate(bookings.list, period, now, price, title);
        // Days without revenue have an entry too, so the chart gets one bar per day whatever the
        // bookings are.
        QCOMPARE(f.daily.size(), period);
        // The leading :: reaches the helper functions, whose names are hidden here by the fetched
        // variables.
        QCOMPARE(::totals(f), totals);
        QCOMPARE(::days(f), days);
        QCOMPARE(::masters(f), masters);
        QCOMPARE(::services(f), services);
    }

    // A day that lost an hour to summer time is still one calendar day.
    void dailyBarsAcrossTheClockChange()
    {
        // Set before the dates below are made, because they are local times and have to be read in
        // this zone.
        LocalZone berlin("Europe/Berlin");
        // The clock went forward on 30 March, so from 00:30 on the 29th to this moment only 47.5
        // hours pass. Dividing by 24 hours would give one day and the wrong bar; by the calendar
        // it is two days, bar 4.
        const QDateTime after(QDate(2025, 3, 31), QTime(1, 0));
        const QList<Booking> list{visit(u"К"_s, u"1"_s, QDateTime(QDate(2025, 3, 30), QTime(23, 30))),
                                  visit(u"Л"_s, u"2"_s, QDateTime(QDate(2025, 3, 29), QTime(0, 30))),
                                  visit(u"М"_s, u"3"_s, QDateTime(QDate(2025, 3, 31), QTime(0, 30)))};
        const reports::Figures f = reports::aggregate(list, 7, after, price, title);
        QCOMPARE(::days(f), u"4=1000 5=1000 6=1000"_s);
    }

    void scope_data()
    {
        QTest::addColumn<bool>("allBranches");
        QTest::addColumn<QStringList>("branches");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<bool>("staff"); // the limited user has a staff record
        QTest::addColumn<qint64>("revenue");
        const QStringList two{u"p1"_s, u"p2"_s};
        // The revenue column leaves out the visit without a master; the test adds its 1 000 where
        // it should be counted.
        QTest::addRow("the current branch") << false << two << false << true << qint64(1000);
        // 1 000 at p1 and 250 + 995 at p2. The visit at p9 is outside the user's branches and must
        // not be added even here.
        QTest::addRow("all branches") << true << two << false << true << qint64(2245);
        QTest::addRow("all of a single branch is the current one") << true << QStringList{u"p1"_s} << false << true
                                                                    << qint64(1000);
        QTest::addRow("the current branch keeps the own-bookings limit") << false << two << true << true << qint64(1000);
        // Own visits are 1 000 at p1, where the booking has the master's name, and 995 at p2,
        // where it has the staff id w1. Both ways of naming a master have to match.
        QTest::addRow("all branches keep the own-bookings limit") << true << two << true << true << qint64(1995);
        // With the limit on and no record to match against, the answer is nothing, not everything.
        QTest::addRow("limited without a staff record: nothing") << false << two << true << false << qint64(0);
        QTest::addRow("limited without a staff record, all branches: nothing") << true << two << true << false
                                                                              << qint64(0);
    }

    void scope()
    {
        QFETCH(bool, allBranches);
        QFETCH(QStringList, branches);
        QFETCH(bool, limited);
        QFETCH(bool, staff);
        QFETCH(qint64, revenue);
        const QList<Booking> all{
            visit(u"К"_s, u"1"_s, daysAgo(1), BookingStatus::completed, {u"cut"_s}, u"Анна"_s, u"p1"_s),
            visit(u"К"_s, u"1"_s, daysAgo(1), BookingStatus::completed, {u"color"_s}, u"Бек"_s, u"p2"_s),
            visit(u"К"_s, u"1"_s, daysAgo(1), BookingStatus::completed, {u"nails"_s}, u"w1"_s, u"p2"_s),
            visit(u"К"_s, u"1"_s, daysAgo(1), BookingStatus::completed, {u"cut"_s}, QString(), u"p1"_s),
            visit(u"К"_s, u"1"_s, daysAgo(1), BookingStatus::completed, {u"cut"_s, u"color"_s}, u"Анна"_s, u"p9"_s)};
        Worker me;
        me.id = u"w1"_s;
        me.name = u"Анна"_s;
        // The visit without a master is the current branch's too, unless the user sees only their own.
        const qint64 unnamed = limited ? 0 : 1000;
        const reports::Scope scope =
            reports::scopeOf(u"p1"_s, branches, allBranches, limited, staff ? std::optional<Worker>(me) : std::nullopt);
        // factsOf prices and names the bookings first. The scope then selects among those facts,
        // so switching branches need not price them anew.
        const reports::Figures f = reports::aggregate(reports::factsOf(all, price, title), scope, 30, now);
        QCOMPARE(f.revenue, revenue + unnamed);
        // Revenue alone would not reveal a visit that leaked in without a price, so the other
        // figures have to be empty as well.
        if (limited && !staff)
            QCOMPARE(qint64(f.visits) + qint64(f.clients) + f.services.size() + f.masters.size(), qint64(0));
    }

    void barHeights_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("best");
        QTest::addColumn<int>("height");
        QTest::addRow("the best day fills it") << qint64(500) << qint64(500) << 120;
        QTest::addRow("half") << qint64(250) << qint64(500) << 60;
        // The smallest height is 2, so a day without revenue still shows.
        QTest::addRow("nothing is still a sliver") << qint64(0) << qint64(500) << 2;
        // With no revenue in the whole period the best amount is 0. The result must be the
        // smallest height, without dividing by it.
        QTest::addRow("no best day") << qint64(0) << qint64(0) << 2;
    }

    void barHeights()
    {
        QFETCH(qint64, amount);
        QFETCH(qint64, best);
        QFETCH(int, height);
        QCOMPARE(reports::barHeight(amount, best, 120), height);
    }

    // ---- the place editor ----

    void shownHandle_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // A number behind the link is shown with a plus sign, where the two profile links below
        // turn into a name with @.
        QTest::addRow("click-to-chat link") << u"https://wa.me/996700123456"_s << u"+996700123456"_s;
        QTest::addRow("instagram profile") << u"https://instagram.com/lak.studio"_s << u"@lak.studio"_s;
        QTest::addRow("telegram link") << u"https://t.me/lak_studio"_s << u"@lak_studio"_s;
        QTest::addRow("a handle stays") << u"@lak"_s << u"@lak"_s;
        QTest::addRow("another site stays") << u"https://vk.com/lak"_s << u"https://vk.com/lak"_s;
        // The prefix is compared together with its scheme, so a link with plain http stays as it
        // is stored.
        QTest::addRow("plain http is not the prefix") << u"http://t.me/lak"_s << u"http://t.me/lak"_s;
        QTest::addRow("empty") << QString() << QString();
    }

    void shownHandle()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(place_edit::shownHandle(stored, place_edit::SocialPrefixes{}), shown);
    }

    void geocodeRule_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("street");
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<QString>("query");
        QTest::addRow("nothing changed") << u"Бишкек"_s << u"ул. Киевская, 95"_s << false << QString();
        // The fields are trimmed before they are compared with the stored place, so stray spaces
        // do not set off a search.
        QTest::addRow("spaces around are no change") << u" Бишкек "_s << u"ул. Киевская, 95  "_s << false << QString();
        // The query is plain text: signs such as +, & and % are left as typed and not encoded
        // here.
        QTest::addRow("a new street") << u"Бишкек"_s << u" Чуй 1+2 & 50% "_s << false << u"Бишкек, Чуй 1+2 & 50%"_s;
        QTest::addRow("a new city") << u"Ош"_s << u"ул. Киевская, 95"_s << false << u"Ош, ул. Киевская, 95"_s;
        // The city and the street are joined with a comma even if the city is empty, so the query
        // starts with the separator.
        QTest::addRow("an empty city keeps the separator") << QString() << u"ул. Ленина, 5"_s << false
                                                           << u", ул. Ленина, 5"_s;
        // A changed city alone is not enough: without a street there is no query.
        QTest::addRow("an empty street never") << u"Ош"_s << u"  "_s << false << QString();
        QTest::addRow("a point set on the map wins") << u"Ош"_s << u"ул. Ленина, 5"_s << true << QString();
    }

    void geocodeRule()
    {
        QFETCH(QString, city);
        QFETCH(QString, street);
        QFETCH(bool, byHand);
        QFETCH(QString, query);
        Salon stored;
        stored.city = u"Бишкек"_s;
        stored.address = u"ул. Киевская, 95"_s;
        // The form starts as a copy of the stored place, so a row differs from it only in the
        // fields set below.
        place_edit::Form form = place_edit::Form::of(stored, {});
        form.city = city;
        form.address = street;
        form.pointSetByHand = byHand;
        // The rule gives no value when there is nothing to look up; an empty string stands for
        // that in the table.
        QCOMPARE(place_edit::geocodeQuery(form, stored).value_or(QString()), query);
    }

    void pickedLocation_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("district");
        QTest::addColumn<QString>("fields");
        // The district is the one part that may come back empty from the map, as the next row
        // shows; the form then keeps its own.
        QTest::addRow("the found parts replace the fields") << true << u"Ленинский"_s
                                                            << u"Бишкек|Ленинский|ул. Ленина, 5"_s;
        QTest::addRow("an empty district keeps the field") << true << QString() << u"Бишкек|Центр|ул. Ленина, 5"_s;
        QTest::addRow("no address: the point alone") << false << QString() << u"Ош|Центр|Курманжан, 1"_s;
    }

    void pickedLocation()
    {
        QFETCH(bool, found);
        QFETCH(QString, district);
        QFETCH(QString, fields);
        place_edit::Form form;
        form.city = u"Ош"_s;
        form.district = u"Центр"_s;
        form.address = u"Курманжан, 1"_s;
        place_edit::PickedLocation picked;
        picked.point = GeoPoint{42.87, 74.6};
        // Left unset otherwise, which stands for a point on the map for which no address was
        // found.
        if (found)
            picked.address = GeoAddress{u"Бишкек"_s, district, u"ул. Ленина, 5"_s};
        place_edit::applyPicked(form, picked);
        QCOMPARE(form.city + u'|' + form.district + u'|' + form.address, fields);
        // The point is taken over in each row, with or without an address. The flag checked next
        // keeps geocodeQuery from asking for another point, as the rule above shows.
        QCOMPARE(form.point, picked.point);
        QVERIFY(form.pointSetByHand);
    }

    void profileFields()
    {
        place_edit::Form form;
        // The spaces and the line break around these values must be gone in what is sent.
        form.name = u" Лак "_s;
        form.about = u"Маникюр\n"_s;
        form.instagram = u" @lak "_s;
        form.photos = {u"/uploads/b.jpg"_s, u"data:image/jpeg;base64,AAA"_s};
        // The coordinates go in as a separate argument and come out as latitude and longitude.
        const QJsonObject sent = place_edit::profileFields(form, GeoPoint{42.5, 74.25});
        const QJsonObject expected = QJsonDocument::fromJson(R"({
            "name": "Лак", "category": "", "description": "Маникюр", "city": "", "district": "", "address": "",
            "phone": "", "socials": {"instagram": "@lak", "telegram": "", "whatsapp": ""},
            "latitude": 42.5, "longitude": 74.25, "logo": null,
            "photos": ["/uploads/b.jpg", "data:image/jpeg;base64,AAA"]})").object();
        // Compares whole objects, so an extra or a missing key fails as well. Empty fields are
        // sent as empty strings and a missing logo as null; the photos keep their order, whether
        // they are paths or embedded images.
        QCOMPARE(sent, expected);
        form.logo = u"/uploads/logo.jpg"_s;
        QCOMPARE(place_edit::profileFields(form, {}).value("logo"_L1).toString(), u"/uploads/logo.jpg"_s);
    }
};

// Creates a QCoreApplication without the GUI part, so the rules tested here have to work without
// fonts, windows or widgets.
QTEST_GUILESS_MAIN(TestPlaceRules)
#include "test_place_rules.moc"
