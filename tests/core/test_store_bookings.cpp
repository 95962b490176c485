/*
 * Checks the booking side of AppStore and its bookingOps() against a fake server and a controlled
 * clock, from derived views such as titles, prices and client history to the requests that change
 * a booking. A test gives its StoreFixture a server state, loads the store, then signs in or
 * syncs. After that it reads the store, or sets a canned reply, awaits an operation and compares
 * the recorded request with the expected one and the local state with what should be left.
 * Fixtures are built inside the tests, so no store or server is carried from one to the next.
 */
#include "core/app_store.h"
#include "core/ops_bookings.h"
#include "core/store_keys.h"
#include "core/values.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// Now is 2025-03-05 10:00 local (04:00Z).
const char* const bookingState = R"({
  "services": [{"id": "s1", "title": "Стрижка", "duration": 60, "price": 1000},
               {"id": "s2", "title": "Брови", "duration": 10, "price": 500},
               {"id": "s3", "title": "Зал", "hourly": true, "price": 600, "minMinutes": 60}],
  "providers": [{"id": "p1", "name": "A", "networkId": "n1", "serviceIds": ["s1", "s2", "s3"]},
                {"id": "p2", "name": "B", "networkId": "n1", "closedAt": "2025-01-01T00:00:00Z"},
                {"id": "p3", "name": "C"}],
  "workers": [{"id": "w1", "name": "Анна Ким", "phone": "0555123456", "providerId": "p1"},
              {"id": "w2", "name": "Анна Ли", "providerId": "p1"},
              {"id": "w3", "name": "Олег", "providerId": "p1"}],
  "bookings": [
    {"id": "gB", "groupId": "G", "providerId": "p1", "clientPhone": "0700000001", "serviceIds": ["s1"], "startAt": "2025-03-06T07:00:00Z", "worker": "Анна Ли"},
    {"id": "gA", "groupId": "G", "providerId": "p1", "clientPhone": "0700000001", "serviceIds": ["s2"], "startAt": "2025-03-06T05:00:00Z", "worker": "Анна Ким"},
    {"id": "gC", "groupId": "G", "providerId": "p1", "clientPhone": "0700000001", "serviceIds": ["s1"], "startAt": "2025-03-06T06:00:00Z", "worker": "Олег"},
    {"id": "byId", "providerId": "p1", "clientPhone": "+996 700 000 001", "serviceIds": ["s1"], "startAt": "2025-02-01T05:00:00Z", "status": "completed", "worker": "w1"},
    {"id": "closedBranch", "providerId": "p2", "clientPhone": "0700000001", "serviceIds": ["s1"], "startAt": "2025-02-10T05:00:00Z", "status": "noShow"},
    {"id": "elsewhere", "providerId": "p3", "clientPhone": "0700000001", "serviceIds": ["s1"], "startAt": "2025-02-10T05:00:00Z", "status": "completed"},
    {"id": "paid0", "providerId": "p1", "serviceIds": ["s1"], "startAt": "2025-03-05T03:00:00Z", "paidAmount": 0, "status": "inProgress", "actualStartAt": "2025-03-05T03:00:00Z"},
    {"id": "promo", "providerId": "p1", "serviceIds": ["s1"], "startAt": "2025-03-05T03:00:00Z", "promo": {"status": "confirmed", "finalPrice": 99.5}},
    {"id": "pendingPromo", "providerId": "p1", "serviceIds": ["s1"], "startAt": "2025-03-05T03:00:00Z", "promo": {"status": "pending", "finalPrice": 1}},
    {"id": "noFinal", "providerId": "p1", "serviceIds": ["s1", "s2"], "startAt": "2025-03-05T03:00:00Z", "promo": {"status": "confirmed"}},
    {"id": "unknown", "providerId": "p1", "serviceIds": ["zz"], "startAt": "2025-03-05T03:00:00Z"},
    {"id": "rent90", "providerId": "p1", "serviceIds": ["s3"], "rentalMinutes": 90, "startAt": "2025-03-05T03:00:00Z"},
    {"id": "rent", "providerId": "p1", "serviceIds": ["s3"], "startAt": "2025-03-05T03:00:00Z"}
  ]
})";

// Reduces a list to its ids in the order given, so one comparison with a QStringList checks both
// which bookings came back and how they are ordered.
QStringList idsOf(const QList<Booking>& list)
{
    QStringList out;
    for (const Booking& b : list)
        out << b.id;
    return out;
}

// Builds a booking in the form the server's state uses: the start as UTC text, the status by its
// wire name and the single service s1. It sets no clientPhone, worker or group; tests that need a
// phone insert it afterwards. A test that depends on the length must also put s1 in its services,
// as visitQuestions does.
QJsonObject bookingJson(const QString& id, const QString& provider, const QDateTime& start, const char* status)
{
    return QJsonObject{{u"id"_s, id},
                       {u"providerId"_s, provider},
                       {u"serviceIds"_s, QJsonArray{u"s1"_s}},
                       {u"startAt"_s, toUtcIso(start)},
                       {u"status"_s, QString::fromLatin1(status)}};
}

} // namespace

// QtTest runs the private slots that take no arguments, and a slot ending in _data fills the rows
// for the slot it is named after. The values of a row must follow the addColumn order and match
// the column types, which is why numbers are wrapped in qint64 and replies in QByteArray, while a
// plain literal lands in a QString column.
class TestStoreBookings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- views ----

    void visitViews()
    {
        // Group G lies in the state as gB at 07:00Z, gA at 05:00Z and gC at 06:00Z, so the views
        // below have to order the parts by start instead of relying on their position.
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        // The phone decides whose bookings these are: byId stores it as +996 700 000 001 and still
        // belongs to this client. The result is not sorted by start, since gA in March stands
        // before byId in February.
        f.signIn(R"({"phone":"0700000001","name":"Client"})");
        // One entry per visit: the earliest part, though it is not first in store order.
        QCOMPARE(idsOf(f.store->myBookings()), (QStringList{u"gA"_s, u"byId"_s, u"closedBranch"_s, u"elsewhere"_s}));
        // The latest part is used as the way in, which shows that the visit views find the whole
        // group from a part other than its first.
        const Booking gB = *f.store->bookingById(u"gB"_s);
        QCOMPARE(idsOf(f.store->partsOf(gB)), (QStringList{u"gA"_s, u"gC"_s, u"gB"_s}));
        // Masters follow the order of the parts, cut to the first name and without repeats: Анна
        // Ким, Олег, Анна Ли becomes "Анна, Олег", although the two Аннас are different workers.
        QCOMPARE(f.store->visitMastersOf(gB), std::optional<QString>(u"Анна, Олег"_s));
        // A worker field that holds an id comes back as it is stored, here w1. Turning the id into
        // a worker is what workerOf does, checked further down on the same booking.
        QCOMPARE(f.store->visitMastersOf(*f.store->bookingById(u"byId"_s)), std::optional<QString>(u"w1"_s));
        // Unlike the masters, repeated titles are kept: gA gives Брови, then gC and gB give
        // Стрижка once each.
        QCOMPARE(f.store->visitTitleOf(gB), u"Брови + Стрижка + Стрижка"_s);
        QCOMPARE(f.store->titleOf(*f.store->bookingById(u"noFinal"_s)), u"Стрижка + Брови"_s);
        // The service id zz is not in the catalog, so the title is empty; callers get no
        // placeholder text.
        QCOMPARE(f.store->titleOf(*f.store->bookingById(u"unknown"_s)), QString());
        QCOMPARE(f.store->workerOf(*f.store->bookingById(u"byId"_s))->name, u"Анна Ким"_s);
        // gB has the one service s1 of 60 minutes, so it ends 3600 seconds after its start, at
        // 08:00Z.
        QCOMPARE(f.store->endOf(gB), gB.startAt.addSecs(3600));
    }

    void durationAndPrice_data()
    {
        // The rows fix an order of precedence for the price: a paid amount first, then the final
        // price of a confirmed promo, then the sum of the services. The length comes from the
        // services or the rental minutes and is not touched by payment or promo.
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<qint64>("price");
        // A paid amount of 0 counts as present. Testing it for being non-zero instead of for being
        // set would bring back the 1000 of service s1.
        QTest::addRow("paid 0 wins") << "paid0" << 60 << qint64(0);
        QTest::addRow("confirmed promo rounds half away") << "promo" << 60 << qint64(100);
        QTest::addRow("pending promo ignored") << "pendingPromo" << 60 << qint64(1000);
        // The confirmed promo has no finalPrice, so the services are summed: 60 + 10 minutes and
        // 1000 + 500. The 70 minutes stay 70, so 15 is a lower limit and not a step to round up
        // to.
        QTest::addRow("confirmed promo without a price falls through") << "noFinal" << 70 << qint64(1500);
        QTest::addRow("unknown services: 15 minutes") << "unknown" << 15 << qint64(0);
        // Service s2 lasts 10 minutes and is lifted to the minimum of 15, while its price of 500
        // is not scaled with the length.
        QTest::addRow("10 minutes: 15") << "gA" << 15 << qint64(500);
        // The price of an hourly service is per 60 minutes: 600 * 90 / 60 = 900. The next row has
        // no rentalMinutes, so the service's minMinutes of 60 gives both the length and the price
        // of 600.
        QTest::addRow("hourly with 90 minutes") << "rent90" << 90 << qint64(900);
        QTest::addRow("hourly without minutes: its minimum") << "rent" << 60 << qint64(600);
    }

    void durationAndPrice()
    {
        QFETCH(QString, id);
        QFETCH(int, minutes);
        QFETCH(qint64, price);
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        // A plain sync without signing in is enough here, as length and price depend on the
        // booking and the catalog and not on who is looking.
        f.sync();
        const Booking b = *f.store->bookingById(id);
        QCOMPARE(f.store->durationOf(b), minutes);
        QCOMPARE(f.store->priceOf(b), price);
    }

    void clientHistory()
    {
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        f.sync();
        // The three parts of group G count one by one, so the total is gA, gB, gC and byId at p1
        // plus closedBranch at p2. The spaces in the phone asked for make no difference.
        const ClientHistory h = f.store->clientHistory(u"0700 000 001"_s, u"p1"_s);
        // p1 and its closed branch p2; p3 is not in the network.
        QCOMPARE(h.total, 5);
        QCOMPARE(h.completed, 1);
        QCOMPARE(h.noShows, 1);
        QCOMPARE(h.canceled, 0);
        // The last visit is the completed one of 1 February. The later no-show of 10 February and
        // the bookings still ahead on 6 March do not move it.
        QCOMPARE(h.lastVisit, f.store->bookingById(u"byId"_s)->startAt);
        // p3 has no networkId, so its history covers that place alone and finds the one booking
        // called elsewhere.
        QCOMPARE(f.store->clientHistory(u"0700000001"_s, u"p3"_s).total, 1);
        // Several bookings in the state have no clientPhone. An empty phone must give an empty
        // history, or all of those would be counted as one client's.
        QCOMPARE(f.store->clientHistory(QString(), u"p1"_s), ClientHistory{});
    }

    // A client is the same by the digits of the phone, as digitsOf reads them, however written.
    void clientsMatchByDigits_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        const QStringList phones{u"0700000001"_s,    u"700000001"_s,      u"+996 700 000 001"_s, u"996700000001"_s,
                                 u"(0700) 00-00-01"_s, u"70000000"_s,      u"07000000011"_s,      u"+7 700 000 0001"_s,
                                 u"1700000001"_s,    u"99670000000"_s,    u"—"_s,                 u"+996 555 123 456"_s};
        // Crosses the twelve stored forms with four asked ones, so close misses are tried too,
        // such as a number one digit longer or with another prefix. The row name shows both forms,
        // which tells a failing pair at once.
        for (const QString& a : phones) {
            for (const QString& b : {u"0700000001"_s, u"+996 700 000 001"_s, u"70000000"_s, u"1700000001"_s})
                QTest::addRow("%s ~ %s", qPrintable(a), qPrintable(b)) << a << b;
        }
        // These 37 digits do not fit a 64-bit integer, so the row fails if the comparison ever
        // goes through a number instead of text.
        QTest::addRow("long") << u"1234567890123456789012345678901234567"_s << u"1234567890123456789012345678901234567"_s;
    }

    void clientsMatchByDigits()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        StoreFixture f;
        f.state = obj(R"({"providers": [{"id": "p1", "name": "A"}]})");
        QJsonObject b = bookingJson(u"b"_s, u"p1"_s, f.clock.now(), "booked");
        b.insert(u"clientPhone"_s, stored);
        f.state.insert(u"bookings"_s, QJsonArray{b});
        QVERIFY(f.load());
        // The joined QByteArray is a temporary that lives until the end of this statement, so the
        // pointer from constData() is valid during the call but must not be kept for later.
        f.signIn(QByteArray(R"({"phone":")" + asked.toUtf8() + R"("})").constData());
        // The expectation is worked out with digitsOf itself. The test therefore checks that the
        // history and the client's own list both agree with that function, not what the function
        // returns for a given phone.
        const bool same = !digitsOf(asked).isEmpty() && digitsOf(stored) == digitsOf(asked);
        QCOMPARE(f.store->clientHistory(asked, u"p1"_s).total, same ? 1 : 0);
        QCOMPARE(f.store->myBookings().size(), same ? 1 : 0);
    }

    void limitedMasterSeesVisitsNamedOrById()
    {
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        // The role and place are given twice, in the fixture's me object and in the account signed
        // in with, and the two must agree for the store to settle on a master of p1.
        f.me = obj(R"({"salonRole":"master","providerId":"p1"})");
        f.signIn(R"({"phone":"0555123456","salonRole":"master","providerId":"p1"})");
        QVERIFY(f.store->limitedToOwnBookings());
        // The phone 0555123456 belongs to worker w1, Анна Ким. gA carries her full name and byId
        // her id. gB names Анна Ли and stays out, so a shared first name is not enough, and
        // neither is a shared group.
        QCOMPARE(idsOf(f.store->salonBookings()), (QStringList{u"gA"_s, u"byId"_s}));
        // The director sees every booking of the place.
        StoreFixture g;
        g.state = obj(bookingState);
        QVERIFY(g.load());
        g.signIn();
        // Of the 13 bookings in the state, closedBranch at p2 and elsewhere at p3 drop out. Group
        // parts are counted singly here, and a branch of the same network is not mixed in.
        QCOMPARE(g.store->salonBookings().size(), 11);
    }

    // ---- free times ----

    void loadSlots_data()
    {
        // A canned reply is written as a status code followed by the body, and "drop" stands for a
        // connection cut without an answer. The same notation is used in the later tables.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("days"); // -1 for null
        QTest::addRow("two days") << QByteArray(R"(200 [{"date":"2025-03-05","slots":[{"startAt":"2025-03-05T05:00:00Z","available":true}]},{"date":"2025-03-06","closed":true}])") << 2;
        QTest::addRow("an object is one day") << QByteArray(R"(200 {"date":"2025-03-05"})") << 1;
        // One bad element makes the whole reply null. The good day before it is not returned, so a
        // caller does not mistake a partial list for a full one.
        QTest::addRow("an element that is not an object") << QByteArray(R"(200 [{"date":"2025-03-05"},3])") << -1;
        QTest::addRow("refused") << QByteArray(R"(400 {"error":"x"})") << -1;
        QTest::addRow("no connection") << QByteArray("drop") << -1;
    }

    void loadSlots()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, days);
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        f.sync();
        f.answer("GET", "/salons/p1/slots", reply);
        const Salon p1 = *f.store->salonById(u"p1"_s);
        // mid(0, 2) takes s1 and s2 of the place, which is what the serviceIds query value is
        // checked against below. The 90 minutes and the true flag turn up as minutes and together.
        const auto got = testutil::await(f.store->bookingOps().loadSlots(p1, p1.services.mid(0, 2), 90, true));
        // The missing value is folded into -1, so that null and an empty list of days remain
        // different results.
        QCOMPARE(got ? int(got->size()) : -1, days);
        // The request is checked for the failing rows as well, since it must be right whatever the
        // answer. No date was passed in: the expected one is the current day of the fixture's
        // clock.
        const RecordedRequest r = f.sent("GET", "/salons/p1/slots").first();
        QCOMPARE(r.queryValue(u"date"_s), u"2025-03-05"_s);
        QCOMPARE(r.queryValue(u"serviceIds"_s), u"s1,s2"_s);
        QCOMPARE(r.queryValue(u"minutes"_s), u"90"_s);
        QCOMPARE(r.queryValue(u"together"_s), u"1"_s);
    }

    // ---- changes ----

    void reschedule_data()
    {
        // work tells whether the change comes from the place or from a client. A code of "-"
        // stands for no code at all, which keeps an absent code apart from an empty one.
        QTest::addColumn<bool>("work");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("code");
        QTest::addRow("client proposes") << false << QByteArray("200 {}") << true << "-";
        QTest::addRow("the place moves it") << true << QByteArray("200 {}") << true << "-";
        QTest::addRow("taken") << true << QByteArray(R"(409 {"error":"slot_busy"})") << false << "slot_busy";
        QTest::addRow("refused without a code") << true << QByteArray("409 {}") << false << "-";
        // There is no reply body to take a code from, so "offline" is supplied by the operation
        // itself. A refusal without an error field, as in the row before, leaves the code unset.
        QTest::addRow("no connection") << false << QByteArray("drop") << false << "offline";
    }

    void reschedule()
    {
        QFETCH(bool, work);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, code);
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        // Without work the account has a phone but no salon role, which is what turns the same
        // call into a proposal instead of a move.
        if (work) {
            f.signIn();
        } else {
            f.me = obj("{}");
            f.signIn(R"({"phone":"0700000001"})");
        }
        f.answer("PATCH", "/bookings/gA", reply);
        // A local time, six hours ahead of UTC: 15:30 has to leave as 09:30Z in the request.
        const QDateTime when(QDate(2025, 3, 7), QTime(15, 30));
        const RescheduleResult r = testutil::await(f.store->bookingOps().reschedule(u"gA"_s, when, u"Олег"_s));
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.code.value_or(u"-"_s), code);
        // The place writes "moved" directly, while a client's change is sent as pendingApproval
        // and waits for the place. Time, worker and status go in one PATCH.
        QJsonObject expected{{u"startAt"_s, u"2025-03-07T09:30:00.000Z"_s}, {u"worker"_s, u"Олег"_s},
                             {u"status"_s, work ? u"moved"_s : u"pendingApproval"_s}};
        QCOMPARE(f.sent("PATCH", "/bookings/gA").first().json, QJsonValue(expected));
        // Nothing changes locally before the server's state comes back.
        QCOMPARE(f.store->bookingById(u"gA"_s)->status, BookingStatus::booked);
    }

    void setStatusStamps_data()
    {
        // The status travels through the table as an int and is cast back in the test. The bodies
        // are compared as parsed JSON, so the order of keys does not matter but an extra or
        // missing key does.
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray now = "2025-03-05T04:00:00.000Z";
        QTest::addRow("in progress") << "promo" << int(BookingStatus::inProgress)
                                     << QByteArray(R"({"status":"inProgress","actualStartAt":")" + now + R"("})");
        // promo has no actualStartAt, so going straight to ready for payment has to fill in the
        // start as well. Both stamps must come from one reading of the clock, or the visit could
        // get a length of its own.
        QTest::addRow("ready, never started: one instant twice")
            << "promo" << int(BookingStatus::readyForPayment)
            << QByteArray(R"({"status":"readyForPayment","actualStartAt":")" + now + R"(","actualEndAt":")" + now + R"("})");
        // paid0 began at 03:00Z and keeps that start; only the end is stamped with the present
        // 04:00Z.
        QTest::addRow("ready keeps the start") << "paid0" << int(BookingStatus::readyForPayment)
                                               << QByteArray(R"({"status":"readyForPayment","actualStartAt":"2025-03-05T03:00:00.000Z","actualEndAt":")" +
                                                             now + R"("})");
        QTest::addRow("completed keeps a paid amount") << "paid0" << int(BookingStatus::completed)
                                                       << QByteArray(R"({"status":"completed","paidAmount":0,"actualEndAt":")" + now + R"("})");
        // With nothing paid so far, the amount is what priceOf gives: the promo's 99.5 rounded to
        // 100. In the row above, the paid 0 already stored is sent again instead of the service
        // price.
        QTest::addRow("completed takes the price") << "promo" << int(BookingStatus::completed)
                                                   << QByteArray(R"({"status":"completed","paidAmount":100,"actualEndAt":")" + now + R"("})");
        QTest::addRow("canceled adds nothing") << "promo" << int(BookingStatus::canceled) << QByteArray(R"({"status":"canceled"})");
    }

    void setStatusStamps()
    {
        QFETCH(QString, id);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        f.signIn();
        // The server answers each attempt with an error page, so it does not confirm the change;
        // what the store shows afterwards has to come from the local copy.
        f.server.on("PATCH", "/bookings/" + id.toUtf8()).always(FakeReply::raw(500, "<html/>"));
        const int before = f.changes;
        // The task is kept instead of awaited at once. A QCoro task runs up to its first
        // suspension when called, so the checks that follow see the store before the reply is
        // processed.
        auto task = f.store->bookingOps().setStatus(id, BookingStatus(status));
        // Shown at once, before the server answers.
        QCOMPARE(f.store->bookingById(id)->status, BookingStatus(status));
        QVERIFY(f.changes > before);
        testutil::await(std::move(task));
        QCOMPARE(f.sent("PATCH", "/bookings/" + id.toUtf8()).first().json, json(body));
        // The served state has no paidAmount for promo, so a value here shows that completing a
        // booking also writes the amount locally and does not merely send it.
        if (BookingStatus(status) == BookingStatus::completed)
            QVERIFY(f.store->bookingById(id)->paidAmount.has_value());
    }

    void setStatusOutcomes()
    {
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        f.signIn();
        // A refusal: the next state puts the server's status back.
        f.answer("PATCH", "/bookings/gA", R"(409 {"error":"too_late"})");
        // Passes are counted by their GET /state requests. A refusal must cause exactly one more,
        // because that pass is what replaces the local canceled status with the server's booked.
        int passes = f.sent("GET", "/state").size();
        testutil::await(f.store->bookingOps().setStatus(u"gA"_s, BookingStatus::canceled));
        QCOMPARE(f.store->bookingById(u"gA"_s)->status, BookingStatus::booked);
        QCOMPARE(f.sent("GET", "/state").size(), passes + 1);
        QVERIFY(f.store->pendingActions().isEmpty());

        // No connection: queued without a pass; a second change replaces the first.
        f.answer("PATCH", "/bookings/gC", "drop");
        // The count is read again because the refusal above added a pass. With the connection
        // gone, another pass would be pointless, so neither of the two changes may start one.
        passes = f.sent("GET", "/state").size();
        testutil::await(f.store->bookingOps().setStatus(u"gC"_s, BookingStatus::inProgress));
        testutil::await(f.store->bookingOps().setStatus(u"gC"_s, BookingStatus::canceled));
        QCOMPARE(f.sent("GET", "/state").size(), passes);
        // One entry per booking is kept, and the later body replaces the earlier one without
        // merging: the actualStartAt that goes with inProgress is gone and the canceled status is
        // left alone.
        const QList<QJsonObject> queued = f.store->pendingActions();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().value("bookingId"_L1), QJsonValue(u"gC"_s));
        QVERIFY(queued.first().value("id"_L1).toString().startsWith(u"status-"));
        QCOMPARE(queued.first().value("body"_L1), json(R"({"status":"canceled"})"));

        // Accepted: the change is this device's own and is not announced back.
        f.answer("PATCH", "/bookings/gB", "200 {}");
        // gB is the first element of the bookings. Its status is changed in the served state too,
        // otherwise the pass after the accepted PATCH would bring back booked.
        QJsonArray list = f.state.value("bookings"_L1).toArray();
        QJsonObject b0 = list.at(0).toObject();
        b0.insert(u"status"_s, u"canceled"_s);
        list.replace(0, b0);
        f.state.insert(u"bookings"_s, list);
        f.answer("PATCH", "/bookings/gC", "200 {}"); // the queued change goes with the pass
        // Counted just before the change. The next pass delivers a canceled gB, which would look
        // like news from the server if the store did not know the change as its own.
        const int notices = f.store->notices().size();
        testutil::await(f.store->bookingOps().setStatus(u"gB"_s, BookingStatus::canceled));
        QCOMPARE(f.store->bookingById(u"gB"_s)->status, BookingStatus::canceled);
        QCOMPARE(f.store->notices().size(), notices);
    }

    // What the caller learns of a change: done, queued, or refused with its code; the booking
    // shows the new status meanwhile, and after a refusal the server's one again.
    void setStatusOutcome_data()
    {
        // statusAfter and queued together tell the outcomes apart: done and queued both leave the
        // booking canceled, but only a queued change leaves one pending action behind.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("statusAfter");
        QTest::addColumn<int>("queued");
        using K = StatusOutcome::Kind;
        const int canceled = int(BookingStatus::canceled);
        const int booked = int(BookingStatus::booked);
        QTest::addRow("accepted") << QByteArray("200 {}") << int(K::done) << "-" << canceled << 0;
        QTest::addRow("refused") << QByteArray(R"(409 {"error":"too_late"})") << int(K::refused) << "too_late" << booked
                                 << 0;
        QTest::addRow("refused without a code") << QByteArray("403 {}") << int(K::refused) << "-" << booked << 0;
        QTest::addRow("no connection") << QByteArray("drop") << int(K::queued) << "-" << canceled << 1;
        // A 503 is treated like a lost connection even though it carries an error code: the change
        // stays queued and the code is not handed to the caller. The 409 and 403 rows are final
        // refusals.
        QTest::addRow("server error, sent again later") << QByteArray(R"(503 {"error":"busy"})") << int(K::queued) << "-"
                                                        << canceled << 1;
    }

    void setStatusOutcome()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(int, statusAfter);
        QFETCH(int, queued);
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        f.signIn();
        f.answer("PATCH", "/bookings/gA", reply);
        if (reply.startsWith('2')) {
            // The server took it: its next state says so.
            QJsonArray list = f.state.value("bookings"_L1).toArray();
            // gA is the second element of the bookings, hence index 1 here and in the replace
            // below. Both must change together if the order in the state does.
            QJsonObject gA = list.at(1).toObject();
            gA.insert(u"status"_s, u"canceled"_s);
            list.replace(1, gA);
            f.state.insert(u"bookings"_s, list);
        }
        const StatusOutcome o = testutil::await(f.store->bookingOps().setStatus(u"gA"_s, BookingStatus::canceled));
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(o.code.value_or(u"-"_s), code);
        // taken() covers both done and queued, so a caller can treat a change waiting to be sent
        // as accepted for the time being.
        QCOMPARE(o.taken(), kind == int(StatusOutcome::Kind::done) || kind == int(StatusOutcome::Kind::queued));
        // After a refusal this is booked again, because the served gA has no status of its own and
        // reads as booked.
        QCOMPARE(int(f.store->bookingById(u"gA"_s)->status), statusAfter);
        QCOMPARE(f.store->pendingActions().size(), queued);
    }

    void setStatusOfAnUnknownBookingSendsNothing()
    {
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        f.signIn();
        // The id is in neither the state nor the local queue, so the result is notSaved and the
        // call ends without a request.
        const StatusOutcome o = testutil::await(f.store->bookingOps().setStatus(u"gone"_s, BookingStatus::canceled));
        QCOMPARE(o.kind, StatusOutcome::Kind::notSaved);
        QVERIFY(f.sent("PATCH", "/bookings/gone").isEmpty());
    }

    void setStatusOfAQueuedBookingStaysLocal()
    {
        StoreFixture f;
        // The hook given to load() fills the stored preferences before the store reads them, as if
        // the booking had been made offline in an earlier run.
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore&) {
            p.setText(Keys::pendingBookings,
                      QStringLiteral(R"([{"localId":"offline-1","providerId":"p1","serviceIds":["s1"],"clientName":"A","clientPhone":"0700","startAt":"2025-03-06T03:00:00.000Z","worker":null,"status":"booked"}])"));
        }));
        // Uploads must fail here. If the POST went through, the booking would leave the queue and
        // offline-1 would no longer name a local entry.
        f.server.on("POST", "/bookings").always(FakeReply::dropConnection());
        f.signIn();
        QVERIFY(f.store->bookingById(u"offline-1"_s));
        const StatusOutcome o = testutil::await(f.store->bookingOps().setStatus(u"offline-1"_s, BookingStatus::canceled));
        // Canceling a booking the server has not received removes it from the local queue. There
        // is nothing to PATCH and nothing to send later, so the outcome is done although the
        // connection is down.
        QCOMPARE(o.kind, StatusOutcome::Kind::done);
        QVERIFY(f.store->pendingBookings().isEmpty());
        QVERIFY(!f.store->bookingById(u"offline-1"_s));
        QVERIFY(f.sent("PATCH", "/bookings/offline-1").isEmpty());
        QVERIFY(f.store->pendingActions().isEmpty());
    }

    // ---- promo decisions ----

    void decidePromo_data()
    {
        // passes is how many state requests follow the decision: one when the server accepts it,
        // none when it fails, since then nothing has changed to be read.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("apply");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("passes");
        QTest::addRow("applied") << "pendingPromo" << true << QByteArray("/v2/bookings/pendingPromo/promo")
                                 << QByteArray("200 {}") << "-" << 1;
        QTest::addRow("declined") << "pendingPromo" << false << QByteArray("/v2/bookings/pendingPromo/promo")
                                  << QByteArray("204") << "-" << 1;
        // Slashes and the question mark are percent-encoded, so the id stays one path segment.
        // Sent raw, "/../" could lead to another path and "?" would start a query. This id is not
        // in the state, so the call does not depend on a local booking.
        QTest::addRow("an id is one segment") << "a/../b?c" << true << QByteArray("/v2/bookings/a%2F..%2Fb%3Fc/promo")
                                              << QByteArray("200 {}") << "-" << 1;
        QTest::addRow("forbidden") << "pendingPromo" << true << QByteArray("/v2/bookings/pendingPromo/promo")
                                   << QByteArray(R"(403 {"error":"forbidden"})") << "forbidden" << 0;
        QTest::addRow("no connection") << "pendingPromo" << false << QByteArray("/v2/bookings/pendingPromo/promo")
                                       << QByteArray("drop") << "offline" << 0;
    }

    void decidePromo()
    {
        QFETCH(QString, id);
        QFETCH(bool, apply);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(int, passes);
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        f.signIn();
        f.answer("POST", path, reply);
        const int before = int(f.sent("GET", "/state").size());
        const std::optional<CallError> e = testutil::await(f.store->bookingOps().decidePromo(id, apply));
        // Folds the optional error into one word for the table: "-" for success, the server's code
        // for a refusal, "?" for a refusal without one, and offline when no answer was had.
        const QString got = !e ? u"-"_s : e->refused ? e->code.value_or(u"?"_s) : u"offline"_s;
        QCOMPARE(got, error);
        const QList<RecordedRequest> sent = f.sent("POST", path);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first().json, QJsonValue(QJsonObject{{u"action"_s, apply ? u"confirm"_s : u"decline"_s}}));
        // The decision shows through the state that follows it.
        QCOMPARE(int(f.sent("GET", "/state").size()) - before, passes);
    }

    void decidePromoRefusesAnEmptyIdUnsent()
    {
        StoreFixture f;
        f.state = obj(bookingState);
        QVERIFY(f.load());
        f.signIn();
        const std::optional<CallError> e = testutil::await(f.store->bookingOps().decidePromo(QString(), true));
        // An error that is not marked refused, since no server turned the request down; the id is
        // rejected before anything is sent.
        QVERIFY(e && !e->refused);
        QVERIFY(f.sent("POST", "/v2/bookings//promo").isEmpty());
    }

    // ---- derived lists ----

    // The director (0555 123 456) of branches p1 and p2, with one visit of his own.
    static void derivedState(StoreFixture& f)
    {
        // Times are set relative to the fixture's clock: mine starts in 2 hours, req in 1, req2 in
        // 3 and other in a minute. The helper takes an argument, so QtTest does not run it as a
        // test.
        const QDateTime now = f.clock.now();
        f.state = obj(R"({"providers":[{"id":"p1","name":"A","networkId":"n"},{"id":"p2","name":"B","networkId":"n"}]})");
        QJsonObject mine = bookingJson(u"mine"_s, u"p1"_s, now.addSecs(7200), "booked");
        mine.insert(u"clientPhone"_s, u"0555123456"_s);
        f.state.insert(u"bookings"_s, QJsonArray{mine, bookingJson(u"req"_s, u"p1"_s, now.addSecs(3600), "pendingApproval"),
                                                 bookingJson(u"req2"_s, u"p2"_s, now.addSecs(10800), "pendingApproval"),
                                                 bookingJson(u"other"_s, u"p2"_s, now.addSecs(60), "booked")});
    }

    void derivedListsFollowEveryChange_data()
    {
        // change | myBookings | salonBookings | pendingRequests, right after the change
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QStringList>("salon");
        QTest::addColumn<QStringList>("pending");
        // The accepted request leaves the pending list but stays in the salon list, now as booked.
        QTest::addRow("a request accepted") << "status" << QStringList{u"mine"_s}
                                            << QStringList{u"mine"_s, u"req"_s} << QStringList{u"req2"_s};
        // The new state has req3 starting in 10 minutes, ahead of req in an hour. It therefore
        // leads the pending list, while the salon list keeps the order of the state.
        QTest::addRow("a pass with other bookings") << "pass" << QStringList{}
                                                    << QStringList{u"req"_s, u"req3"_s}
                                                    << QStringList{u"req3"_s, u"req"_s, u"req2"_s};
        // Choosing p2 swaps the salon list for that branch's bookings. The client list and the
        // requests of the whole network stay as they were.
        QTest::addRow("another branch chosen") << "branch" << QStringList{u"mine"_s}
                                               << QStringList{u"req2"_s, u"other"_s}
                                               << QStringList{u"req"_s, u"req2"_s};
        QTest::addRow("signed out") << "signOut" << QStringList{} << QStringList{} << QStringList{};
        QTest::addRow("the earliest request started") << "clock" << QStringList{u"mine"_s}
                                                      << QStringList{u"mine"_s, u"req"_s} << QStringList{u"req2"_s};
    }

    void derivedListsFollowEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, mine);
        QFETCH(QStringList, salon);
        QFETCH(QStringList, pending);
        StoreFixture f;
        derivedState(f);
        QVERIFY(f.load());
        f.signIn();
        // Reading the lists before the change matters: it fills them for the current generation,
        // so a change that forgot to discard them would show up below as old values.
        QCOMPARE(idsOf(f.store->myBookings()), QStringList{u"mine"_s});
        QCOMPARE(idsOf(f.store->salonBookings()), (QStringList{u"mine"_s, u"req"_s}));
        QCOMPARE(idsOf(f.store->pendingRequests()), (QStringList{u"req"_s, u"req2"_s}));

        // Optional because only the status row starts a task. It has to outlive the comparisons,
        // so it is declared out here and awaited at the end.
        std::optional<QCoro::Task<StatusOutcome>> statusChange;
        if (change == u"status") {
            // Held, so what is read is the change itself and not the pass after it.
            f.server.on("PATCH", "/bookings/req").always(FakeReply::json(testutil::obj("{}")).held());
            statusChange = f.store->bookingOps().setStatus(u"req"_s, BookingStatus::booked);
        } else if (change == u"pass") {
            const QDateTime now = f.clock.now();
            f.state.insert(u"bookings"_s, QJsonArray{bookingJson(u"req"_s, u"p1"_s, now.addSecs(3600), "pendingApproval"),
                                                     bookingJson(u"req2"_s, u"p2"_s, now.addSecs(10800), "pendingApproval"),
                                                     bookingJson(u"req3"_s, u"p1"_s, now.addSecs(600), "pendingApproval")});
            f.sync();
        } else if (change == u"branch") {
            f.store->switchBranch(*f.store->salonById(u"p2"_s));
        } else if (change == u"signOut") {
            f.store->signOut();
        } else if (change == u"clock") {
            // One second past the start of req, an hour away. No pass and no new data are
            // involved, so the pending list has to notice by the clock alone that the request has
            // started.
            f.clock.advance(3601 * 1000);
        }
        QCOMPARE(idsOf(f.store->myBookings()), mine);
        QCOMPARE(idsOf(f.store->salonBookings()), salon);
        QCOMPARE(idsOf(f.store->pendingRequests()), pending);
        if (statusChange) {
            QCOMPARE(f.store->salonBookings().at(1).status, BookingStatus::booked);
            // The PATCH must have reached the server before held replies are released. The task is
            // then awaited so that it does not outlast the fixture whose store it uses.
            QTRY_VERIFY(!f.sent("PATCH", "/bookings/req").isEmpty());
            f.server.releaseHeld();
            (void)testutil::await(std::move(*statusChange));
        }
    }

    void derivedListsComputedOncePerGeneration()
    {
        StoreFixture f;
        derivedState(f);
        QVERIFY(f.load());
        f.signIn();
        // Pointers to the three getters, so each check runs over all of them. This compiles only
        // while they share one signature, as the initializer list needs a single element type.
        const auto lists = {&AppStore::myBookings, &AppStore::salonBookings, &AppStore::pendingRequests};
        QList<QList<Booking>> kept;
        for (const auto list : lists) {
            // The getters return a reference to a stored list; equal addresses show that a second
            // call does not build another one.
            const QList<Booking>& first = (*f.store.*list)();
            QCOMPARE(&(*f.store.*list)(), &first);
            // The copy shares its data with the store's list and holds on to it. A list computed
            // anew thus cannot end up in the same memory and pass for the old one.
            kept << first;
        }
        // Read again in the same generation: the very lists kept, not new ones.
        int i = 0;
        for (const auto list : lists)
            QVERIFY(kept.at(i++).isSharedWith((*f.store.*list)()));
        // A change of what they are read from starts a new generation, even one they do not show
        // (the same branch chosen again); one of anything else keeps them.
        f.store->setLanguage(false);
        i = 0;
        for (const auto list : lists)
            QVERIFY(kept.at(i++).isSharedWith((*f.store.*list)()));
        // The data is the same as before, so comparing contents could not show the recomputation;
        // isSharedWith can. The lists must not be empty for this, since two empty ones would count
        // as shared.
        f.store->switchBranch(*f.store->ownSalon());
        i = 0;
        for (const auto list : lists)
            QVERIFY(!kept.at(i++).isSharedWith((*f.store.*list)()));
    }

    // ---- requests ----

    void pendingRequests()
    {
        StoreFixture f;
        const QDateTime now = f.clock.now();
        f.state = obj(R"({"providers":[{"id":"p1","name":"A","networkId":"n"},{"id":"p2","name":"B","networkId":"n"}]})");
        // Given out of order on purpose of the checks below: the result runs by start, soon at +60
        // seconds before late at +3600. past has already started and booked is no request, so both
        // are left out.
        f.state.insert(u"bookings"_s, QJsonArray{bookingJson(u"late"_s, u"p1"_s, now.addSecs(3600), "pendingApproval"),
                                                 bookingJson(u"past"_s, u"p1"_s, now.addSecs(-60), "pendingApproval"),
                                                 bookingJson(u"soon"_s, u"p2"_s, now.addSecs(60), "pendingApproval"),
                                                 bookingJson(u"booked"_s, u"p1"_s, now.addSecs(60), "booked")});
        QVERIFY(f.load());
        f.signIn();
        // A director with two branches sees both, whatever branch is chosen.
        QCOMPARE(idsOf(f.store->pendingRequests()), (QStringList{u"soon"_s, u"late"_s}));
        f.store->switchBranch(*f.store->salonById(u"p2"_s));
        QCOMPARE(idsOf(f.store->pendingRequests()), (QStringList{u"soon"_s, u"late"_s}));
        // An admin has one branch: only the own place's.
        StoreFixture g;
        g.state = f.state;
        QVERIFY(g.load());
        // The same data seen by an admin of p1: soon belongs to p2 and disappears, which leaves
        // late alone.
        g.me = obj(R"({"salonRole":"admin","providerId":"p1"})");
        g.signIn(R"({"phone":"0555123456","salonRole":"admin","providerId":"p1"})");
        QCOMPARE(idsOf(g.store->pendingRequests()), QStringList{u"late"_s});
    }

    void seenAndSnoozed()
    {
        StoreFixture f;
        const QDateTime now = f.clock.now();
        f.state = obj(R"({"providers":[{"id":"p1","name":"A"}]})");
        f.state.insert(u"bookings"_s, QJsonArray{bookingJson(u"A"_s, u"p1"_s, now.addDays(1), "pendingApproval"),
                                                 bookingJson(u"B"_s, u"p1"_s, now.addDays(2), "pendingApproval")});
        // A is stored as seen before the store loads, so B is the only new request when the
        // session starts.
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore&) { p.setTextList(Keys::requestsSeen, {u"A"_s}); }));
        f.signIn();
        // One new request is enough to bring up all pending ones, including A, which was seen
        // before. The list is empty only when there is nothing new at all.
        QCOMPARE(idsOf(f.store->unseenRequests()), (QStringList{u"A"_s, u"B"_s}));
        f.store->markRequestsSeen();
        QVERIFY(f.store->unseenRequests().isEmpty());
        // Newly seen ids go in front of those already stored. The limit tested in
        // seenListKeepsTheNewest relies on this order.
        QCOMPARE(f.prefs->textList(Keys::requestsSeen), std::optional<QStringList>({u"B"_s, u"A"_s}));

        QJsonArray list = f.state.value("bookings"_L1).toArray();
        list.append(bookingJson(u"C"_s, u"p1"_s, now.addDays(3), "pendingApproval"));
        f.state.insert(u"bookings"_s, list);
        f.sync();
        QCOMPARE(idsOf(f.store->unseenRequests()), (QStringList{u"A"_s, u"B"_s, u"C"_s}));

        // Snoozed: nothing shows; at the end every pending request shows again.
        f.store->markRequestsSeen();
        // Snoozing also removes the stored seen list. That is why all three requests come back
        // afterwards, although they were marked as seen just before.
        f.store->snoozeRequests(15);
        QVERIFY(f.store->requestsSnoozed());
        QVERIFY(!f.prefs->contains(Keys::requestsSeen));
        QVERIFY(f.store->unseenRequests().isEmpty());
        const int before = f.changes;
        // Moves the clock exactly to the end of the 15 minutes, which already counts as over.
        f.clock.advance(15 * 60 * 1000);
        QVERIFY(f.changes > before); // the timer tells the listeners
        QVERIFY(!f.store->requestsSnoozed());
        QCOMPARE(f.store->unseenRequests().size(), 3);

        // Marking ends a snooze.
        f.store->snoozeRequests(60);
        // Both the value in memory and the stored key must go; a key left behind would bring the
        // snooze back at the next start.
        f.store->markRequestsSeen();
        QVERIFY(!f.store->requestsSnoozedUntil());
        QVERIFY(!f.prefs->contains(Keys::requestsSnoozedUntil));
    }

    void seenListKeepsTheNewest()
    {
        StoreFixture f;
        const QDateTime now = f.clock.now();
        f.state = obj(R"({"providers":[{"id":"p1","name":"A"}]})");
        f.state.insert(u"bookings"_s, QJsonArray{bookingJson(u"new"_s, u"p1"_s, now.addDays(1), "pendingApproval")});
        QStringList full;
        // Exactly 500 ids, the most the list holds, so that adding a single one must push another
        // out. None of them belongs to a booking in the state, and they are kept regardless.
        for (int i = 0; i < 500; ++i)
            full << u"old%1"_s.arg(i);
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) { p.setTextList(Keys::requestsSeen, full); }));
        f.signIn();
        f.store->markRequestsSeen();
        const QStringList seen = *f.prefs->textList(Keys::requestsSeen);
        QCOMPARE(seen.size(), 500);
        QCOMPARE(seen.first(), u"new"_s);
        // The new id takes the first place and the old ones move down by one, so old499 at the end
        // is the one dropped.
        QCOMPARE(seen.at(1), u"old0"_s);
        QCOMPARE(seen.last(), u"old498"_s);
    }

    void markingOpensTheBranchWithTheEarliestRequest()
    {
        StoreFixture f;
        const QDateTime now = f.clock.now();
        f.state = obj(R"({"providers":[{"id":"p1","name":"A","networkId":"n"},{"id":"p2","name":"B","networkId":"n"}]})");
        f.state.insert(u"bookings"_s, QJsonArray{bookingJson(u"x"_s, u"p2"_s, now.addDays(1), "pendingApproval")});
        QVERIFY(f.load());
        f.signIn();
        QCOMPARE(f.store->ownSalon()->id, u"p1"_s);
        // The only request is at p2 while p1 is open. Marking therefore also switches the chosen
        // branch, a side effect that callers have to expect.
        f.store->markRequestsSeen();
        QCOMPARE(f.store->ownSalon()->id, u"p2"_s);
    }

    void visitQuestions_data()
    {
        // The visit lasts 60 minutes, so a start of -60 means it ends right now. Arrival is asked
        // about a visit not yet in progress, finish about one that is, and no row expects both.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("startMinutes"); // relative to now
        QTest::addColumn<int>("askAgainMinutes"); // 0 for none
        QTest::addColumn<bool>("arrival");
        QTest::addColumn<bool>("finish");
        QTest::addRow("started a minute ago") << QByteArray("booked") << -1 << 0 << true << false;
        QTest::addRow("not yet started") << QByteArray("moved") << 1 << 0 << false << false;
        // Started 179 minutes ago, the visit ended 119 minutes ago, one minute inside the 2 hours.
        // At 180 minutes the limit is reached and the question stops, so the upper bound is
        // exclusive.
        QTest::addRow("just before end + 2 h") << QByteArray("booked") << -179 << 0 << true << false;
        QTest::addRow("at end + 2 h") << QByteArray("booked") << -180 << 0 << false << false;
        QTest::addRow("in progress, before the end") << QByteArray("inProgress") << -59 << 0 << false << false;
        // The end itself is included: at 59 minutes nothing is asked, at 60 the finish question
        // appears.
        QTest::addRow("in progress, at the end") << QByteArray("inProgress") << -60 << 0 << false << true;
        // Without the postponement this visit, 30 minutes past its end, would ask about the
        // finish. The time 5 minutes ahead holds it back, and the next row shows that a time
        // already past does not.
        QTest::addRow("asked again later") << QByteArray("inProgress") << -90 << 5 << false << false;
        QTest::addRow("ask-again time passed") << QByteArray("booked") << -5 << -1 << true << false;
    }

    void visitQuestions()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, startMinutes);
        QFETCH(int, askAgainMinutes);
        QFETCH(bool, arrival);
        QFETCH(bool, finish);
        StoreFixture f;
        const QDateTime now = f.clock.now();
        QJsonObject b = bookingJson(u"b"_s, u"p1"_s, now.addSecs(startMinutes * 60), status.constData());
        // Zero means that the field is left out, so the table cannot express an ask-again time
        // equal to the present moment.
        if (askAgainMinutes)
            b.insert(u"askAgainAt"_s, toUtcIso(now.addSecs(askAgainMinutes * 60)));
        // The service must be in the catalog with its 60 minutes. If s1 were unknown, the visit
        // would count as 15 minutes and the limits in the table would shift.
        f.state = obj(R"({"services":[{"id":"s1","title":"A","duration":60}],"providers":[{"id":"p1","name":"A","serviceIds":["s1"]}]})");
        f.state.insert(u"bookings"_s, QJsonArray{b});
        QVERIFY(f.load());
        f.sync();
        const Booking booking = *f.store->bookingById(u"b"_s);
        QCOMPARE(f.store->asksArrival(booking), arrival);
        QCOMPARE(f.store->asksFinish(booking), finish);
    }

    void postponeAndCalendar()
    {
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        // The first PATCH succeeds and the following ones lose the connection, so one booking
        // covers both results of the call below.
        f.server.on("PATCH", "/bookings/b1").reply(FakeReply::json(obj("{}"))).always(FakeReply::dropConnection());
        QVERIFY(testutil::await(f.store->bookingOps().postponeVisitQuestion(u"b1"_s, true)));
        // The flag picks the word that is sent, true for "late" and false for "working". The
        // caller learns of the failure from the returned false, and that is all that remains of
        // the attempt.
        QVERIFY(!testutil::await(f.store->bookingOps().postponeVisitQuestion(u"b1"_s, false)));
        const QList<RecordedRequest> sent = f.sent("PATCH", "/bookings/b1");
        QCOMPARE(sent.first().json, json(R"({"remind":"late"})"));
        QCOMPARE(sent.last().json, json(R"({"remind":"working"})"));
        QVERIFY(f.store->pendingActions().isEmpty()); // never queued

        // An object first, then an array. Only an object is accepted as a day calendar, so the
        // second load gives null although the server answered it normally.
        f.server.on("GET", "/salons/p1/calendar").reply(FakeReply::json(obj(R"({"workers":[]})"))).always(FakeReply::json(json("[]")));
        const auto day = testutil::await(f.store->bookingOps().loadDayCalendar(u"p1"_s, QDate(2025, 3, 9)));
        QCOMPARE(day, std::optional<QJsonObject>(obj(R"({"workers":[]})")));
        QCOMPARE(f.sent("GET", "/salons/p1/calendar").first().queryValue(u"date"_s), u"2025-03-09"_s);
        QVERIFY(!testutil::await(f.store->bookingOps().loadDayCalendar(u"p1"_s, QDate(2025, 3, 9))));
    }
};

// Runs with a core application and no GUI, which still provides the event loop that the awaited
// tasks and the fake server need. The moc file is included below because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestStoreBookings)
#include "test_store_bookings.moc"
