// The offline queues against a server that fails in the ways real ones do: error statuses,
// redirects, empty answers, requests that arrive and are never answered, stalled bodies, and a
// device whose storage refuses writes. Nothing queued is lost or sent twice.

#include "core/app_store.h"
#include "core/ops_bookings.h"
#include "core/ops_chats.h"
#include "core/store_keys.h"
#include "core/values.h"

#include "store_fixture.h"
#include "support/side_sql.h"
#include "support/test_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

const char* const baseState = R"({
  "services": [{"id": "s1", "title": "Стрижка", "duration": 60, "price": 1000},
               {"id": "s2", "title": "Укладка", "duration": 30, "price": 500}],
  "providers": [{"id": "p1", "name": "Ulvo Beauty", "serviceIds": ["s1", "s2"]}],
  "bookings": [{"id": "b1", "providerId": "p1", "clientName": "Нурлан", "clientPhone": "0700000001",
                "serviceIds": ["s1"], "startAt": "2025-03-06T05:00:00Z", "status": "booked"}]
})";

const char* const bookingEntry =
    R"({"localId":"offline-1","salonName":"Ulvo Beauty","providerId":"p1","serviceIds":["s1"],"clientName":"Ann",)"
    R"("clientPhone":"0555123456","startAt":"2025-03-06T03:00:00.000Z","worker":null,"status":"pendingApproval","together":false})";
const char* const statusEntry = R"({"kind":"status","id":"status-1","bookingId":"b1","body":{"status":"canceled"}})";
const char* const messageEntry = R"({"kind":"message","id":"local-1","salonId":"p1","body":{"senderRole":"provider","text":"hi"}})";

QString queueText(const QList<QJsonObject>& entries)
{
    QJsonArray a;
    for (const QJsonObject& e : entries)
        a.append(e);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// One queued entry, or a list of them, as JSON text.
QList<QJsonObject> entriesOf(const QByteArray& text)
{
    QList<QJsonObject> out;
    const QJsonValue given = json(text);
    for (const QJsonValue& e : given.isArray() ? given.toArray() : QJsonArray{given})
        out.append(e.toObject());
    return out;
}

// Signed in as the director of p1, in English.
StoreFixture::Seed signedIn(QLatin1StringView queueKey = {}, const QList<QJsonObject>& entries = {})
{
    return [queueKey, entries](MemoryPrefs& p, FakeSecureStore& s) {
        p.setText(Keys::account,
                  u"{\"phone\":\"0555123456\",\"name\":\"Ann\",\"role\":\"director\",\"salonId\":\"p1\",\"workMode\":true}"_s);
        p.setText(Keys::language, u"en"_s);
        s.seed(u"ulvo.token"_s, u"tok"_s);
        if (!queueKey.isEmpty())
            p.setText(queueKey, queueText(entries));
    };
}

BookingOrder orderFor(const AppStore& store)
{
    BookingOrder order;
    order.services = {store.services().first()};
    order.clientName = u"Ann"_s;
    order.clientPhone = u"0555123456"_s;
    order.salonId = u"p1"_s;
    order.salonName = u"Ulvo Beauty"_s;
    order.start = QDateTime(QDate(2025, 3, 6), QTime(9, 0));
    return order;
}

// The booking a server makes of a booking request.
QJsonObject heldBooking(const QJsonObject& request, const QString& id)
{
    QJsonObject b = request;
    b.insert(u"id"_s, id);
    b.remove(u"plan"_s);
    b.remove(u"together"_s);
    return b;
}

void addBooking(QJsonObject& state, const QJsonObject& booking)
{
    QJsonArray bookings = state.value("bookings"_L1).toArray();
    bookings.append(booking);
    state.insert(u"bookings"_s, bookings);
}

// Runs a sync to its end, or gives up after a few seconds (a sync that hangs fails the test).
bool syncEnds(StoreFixture& f)
{
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        co_await f.store->sync();
        done = true;
    };
    auto task = run();
    return QTest::qWaitFor([&] { return done; }, 8000);
}

} // namespace

class TestStoreQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only a real refusal (a 4xx other than 401, 408 and 429, with a JSON or an empty body) drops
    // a queued entry, with what the user is told; anything else keeps it for the next pass.
    void serverFaults_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("notice"); // title, then " | " and text, of the one notice; empty: none

        const QString failed = u"Booking failed: Ulvo Beauty, 06.03 09:00 | "_s;
        const QString taken = u"The time was taken while you were offline. Please pick another time."_s;
        const QString notAccepted = u"The server did not accept the booking. Please pick another time."_s;
        const QString sent = u"Booking sent | Ulvo Beauty, 06.03 09:00"_s;
        const QString changeFailed = u"A booking change failed | The booking changed while you were offline."_s;

        for (const char* kind : {"booking", "status", "message"}) {
            const QByteArray k(kind);
            for (const int status : {400, 401, 404, 408, 409, 429, 500, 502, 503, 504}) {
                const bool refusal = status < 500 && status != 401 && status != 408 && status != 429;
                for (const char* body : {"empty", "json", "html"}) {
                    const QByteArray b(body);
                    const bool dropped = refusal && b != "html";
                    QString notice;
                    if (dropped && k == "booking")
                        notice = failed + (b == "empty" ? taken : notAccepted);
                    else if (dropped && k == "status")
                        notice = changeFailed;
                    QTest::addRow("%s %d %s", kind, status, body) << k << status << b << !dropped << notice;
                }
            }
            // Redirects are not followed for writes, and not taken as an answer.
            for (const int status : {301, 302, 307, 308})
                QTest::addRow("%s %d redirect", kind, status) << k << status << QByteArray("redirect") << true << QString();
            // Successes, an empty one too; a body that is not JSON is not one.
            const QString ok = k == "booking" ? sent : QString();
            QTest::addRow("%s 200 json", kind) << k << 200 << QByteArray("json") << false << ok;
            QTest::addRow("%s 200 empty", kind) << k << 200 << QByteArray("empty") << false << ok;
            QTest::addRow("%s 204 empty", kind) << k << 204 << QByteArray("empty") << false << ok;
            QTest::addRow("%s 201 empty", kind) << k << 201 << QByteArray("empty") << false << ok;
            QTest::addRow("%s 200 html", kind) << k << 200 << QByteArray("html") << true << QString();
        }
    }

    void serverFaults()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        QFETCH(QString, notice);

        const bool isBooking = kind == "booking";
        const QLatin1StringView key = isBooking ? Keys::pendingBookings : Keys::pendingActions;
        const char* entry = isBooking ? bookingEntry : kind == "status" ? statusEntry : messageEntry;
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load(signedIn(key, {obj(entry)})));

        FakeReply reply;
        if (body == "empty")
            reply = FakeReply::empty(status);
        else if (body == "json")
            reply = FakeReply::json(status, obj(R"({"error":"closed"})"));
        else if (body == "html")
            reply = FakeReply::raw(status, "<html>busy</html>");
        else
            reply = FakeReply::redirect((f.server.baseUrl() + u"/elsewhere"_s).toUtf8(), status);
        const QByteArray method = kind == "status" ? "PATCH" : "POST";
        const QByteArray path = isBooking ? "/bookings" : kind == "status" ? "/bookings/b1" : "/chats/p1/messages";
        f.server.on(method, path).always(reply);
        f.server.on("GET", "/elsewhere").always(FakeReply::json(obj("{}")));
        f.server.on("POST", "/elsewhere").always(FakeReply::json(obj("{}")));

        f.sync();
        QCOMPARE(f.sent(method, path).size(), 1);
        QCOMPARE(f.store->prefs().text(key).value_or(QString()) != u"[]"_s, kept);
        QStringList told;
        for (const AppNotice& n : f.store->notices())
            told << n.title() + u" | "_s + n.text();
        QCOMPARE(told, notice.isEmpty() ? QStringList() : QStringList{notice});
        QVERIFY(f.sent("GET", "/elsewhere").isEmpty() && f.sent("POST", "/elsewhere").isEmpty());

        // A kept entry goes again, as it was, at the next pass.
        if (kept) {
            f.server.on(method, path).always(FakeReply::json(obj("{}")));
            f.sync();
            QCOMPARE(f.sent(method, path).size(), 2);
            QCOMPARE(f.sent(method, path).at(1).json, f.sent(method, path).at(0).json);
            QCOMPARE(f.store->prefs().text(key), std::optional<QString>(u"[]"_s));
        }
    }

    // A booking whose request reached the server but was never answered is not created twice:
    // the next pass finds it in the state and confirms it. Every attempt carries the same key.
    void unansweredBookingIsConfirmedNotResent()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load(signedIn()));
        f.sync();
        f.store->api().setHeaderTimeout(std::chrono::milliseconds(1000));
        bool stores = false;
        f.server.on("POST", "/bookings").handle([&](const RecordedRequest& r) {
            if (stores)
                addBooking(f.state, heldBooking(r.json.toObject(), u"srv-1"_s));
            return FakeReply::never();
        });

        // The first attempt goes unanswered (and is lost on the way): queued.
        const BookResult result = testutil::await(f.store->bookingOps().book(orderFor(*f.store)));
        QCOMPARE(result.result, SubmitResult::offline);
        QCOMPARE(f.store->pendingBookings().size(), 1);
        const QString localId = f.store->pendingBookings().first().value("localId"_L1).toString();

        // The next pass sends it again; the server keeps it this time, and again does not answer.
        stores = true;
        f.sync();
        QCOMPARE(f.sent("POST", "/bookings").size(), 2);
        QCOMPARE(f.store->pendingBookings().size(), 1);
        QVERIFY(!noticeTitles(*f.store).contains(u"Booking sent"_s));

        // The pass after it sends nothing new and tells the user it went.
        f.sync();
        QCOMPARE(f.sent("POST", "/bookings").size(), 2);
        QVERIFY(f.store->pendingBookings().isEmpty());
        QCOMPARE(noticeTitles(*f.store).count(u"Booking sent"_s), 1);
        QVERIFY(f.store->bookingById(u"srv-1"_s));
        for (const RecordedRequest& r : f.sent("POST", "/bookings")) {
            QCOMPARE(r.header("idempotency-key"), localId.toUtf8());
            QVERIFY(!r.json.toObject().contains("unconfirmed"_L1));
        }
    }

    // A queued entry left marked (the app stopped while its request was out) is checked against
    // the state before it goes: the same place, start, client phone and name, services and the
    // master it named. A visit held stands for one entry only.
    void markedEntryAgainstTheState_data()
    {
        QTest::addColumn<QByteArray>("entries"); // one entry, or a list of them
        QTest::addColumn<QByteArray>("held");    // bookings the state holds besides b1
        QTest::addColumn<bool>("stateAnswers");
        QTest::addColumn<int>("posts");
        QTest::addColumn<bool>("confirmed");

        const QByteArray marked = QByteArray(bookingEntry).replace("\"together\":false", "\"together\":false,\"unconfirmed\":true");
        const QByteArray unmarked = bookingEntry;
        const QByteArray two = QByteArray(marked).replace(R"(["s1"])", R"(["s1","s2"])");
        const QByteArray same = R"([{"id":"x","providerId":"p1","serviceIds":["s1"],"clientName":"Ann","clientPhone":"+996 555 123 456","startAt":"2025-03-06T09:00:00+06:00"}])";
        const auto heldAs = [](const char* fields) {
            return QByteArray(R"([{"id":"x","providerId":"p1","serviceIds":["s1"],"clientName":"Ann","clientPhone":"0555123456","startAt":"2025-03-06T03:00:00Z")") +
                   fields + "}]";
        };
        const QByteArray withMaster = QByteArray(marked).replace(R"("worker":null)", R"("worker":"Aida")");
        const QByteArray bob = QByteArray(marked).replace(R"("clientName":"Ann")", R"("clientName":"Bob")").replace("offline-1", "offline-2");
        const QByteArray twin = QByteArray(marked).replace("offline-1", "offline-2");
        const QByteArray noServices = QByteArray(marked).replace(R"("serviceIds":["s1"],)", "");
        QTest::addRow("held") << marked << same << true << 0 << true;
        QTest::addRow("held as a visit in parts") << two
            << QByteArray(R"([{"id":"x1","groupId":"G","providerId":"p1","serviceIds":["s2"],"clientName":"Ann","clientPhone":"0555123456","startAt":"2025-03-06T04:00:00Z"},
                             {"id":"x2","groupId":"G","providerId":"p1","serviceIds":["s1"],"clientName":"Ann","clientPhone":"0555123456","startAt":"2025-03-06T03:00:00Z"}])")
            << true << 0 << true;
        QTest::addRow("another start") << marked << QByteArray(R"([{"id":"x","providerId":"p1","serviceIds":["s1"],"clientName":"Ann","clientPhone":"0555123456","startAt":"2025-03-06T04:00:00Z"}])") << true << 1 << true;
        QTest::addRow("another phone") << marked << QByteArray(R"([{"id":"x","providerId":"p1","serviceIds":["s1"],"clientName":"Ann","clientPhone":"0700000009","startAt":"2025-03-06T03:00:00Z"}])") << true << 1 << true;
        QTest::addRow("other services") << marked << QByteArray(R"([{"id":"x","providerId":"p1","serviceIds":["s2"],"clientName":"Ann","clientPhone":"0555123456","startAt":"2025-03-06T03:00:00Z"}])") << true << 1 << true;
        QTest::addRow("another place") << marked << QByteArray(R"([{"id":"x","providerId":"p9","serviceIds":["s1"],"clientName":"Ann","clientPhone":"0555123456","startAt":"2025-03-06T03:00:00Z"}])") << true << 1 << true;
        QTest::addRow("another client") << marked << heldAs(R"(,"clientName":"Bob")") << true << 1 << true;
        QTest::addRow("any master: held with one") << marked << heldAs(R"(,"worker":"Bermet")") << true << 0 << true;
        QTest::addRow("the master named") << withMaster << heldAs(R"(,"worker":"Aida")") << true << 0 << true;
        QTest::addRow("another master") << withMaster << heldAs(R"(,"worker":"Bermet")") << true << 1 << true;
        QTest::addRow("no services on either side") << noServices
            << QByteArray(R"([{"id":"x","providerId":"p1","clientName":"Ann","clientPhone":"0555123456","startAt":"2025-03-06T03:00:00Z"}])")
            << true << 0 << true;
        QTest::addRow("two people at one time, one held") << "[" + marked + "," + bob + "]" << same << true << 1 << true;
        QTest::addRow("two alike, one held") << "[" + marked + "," + twin + "]" << same << true << 1 << true;
        QTest::addRow("not held") << marked << QByteArray("[]") << true << 1 << true;
        QTest::addRow("state unreachable") << marked << same << false << 0 << false;
        QTest::addRow("unmarked: sent without a look") << unmarked << same << true << 1 << true;
    }

    void markedEntryAgainstTheState()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QByteArray, held);
        QFETCH(bool, stateAnswers);
        QFETCH(int, posts);
        QFETCH(bool, confirmed);
        StoreFixture f;
        f.state = obj(baseState);
        for (const QJsonValue& b : json(held).toArray())
            addBooking(f.state, b.toObject());
        const QList<QJsonObject> queued = entriesOf(entries);
        QVERIFY(f.load(signedIn(Keys::pendingBookings, queued)));
        if (!stateAnswers)
            f.server.on("GET", "/state").always(FakeReply::raw(503, "<html/>"));
        f.server.on("POST", "/bookings").always(FakeReply::json(obj(R"({"id":"b9"})")));
        f.sync();
        QCOMPARE(f.sent("POST", "/bookings").size(), posts);
        QCOMPARE(f.store->pendingBookings().isEmpty(), confirmed);
        QCOMPARE(noticeTitles(*f.store),
                 confirmed ? QStringList(queued.size(), u"Booking sent"_s) : QStringList());
        if (posts && queued.size() == 1)
            QCOMPARE(f.sent("POST", "/bookings").first().header("idempotency-key"), QByteArray("offline-1"));
        if (posts && queued.size() > 1)
            QCOMPARE(f.sent("POST", "/bookings").first().header("idempotency-key"), QByteArray("offline-2"));
    }

    // A queued message left marked (its last attempt may have arrived) is looked for in the chats
    // before it goes: under its local id, or as the same sender and text from the attempt on. A
    // message found stands for one entry only.
    void markedMessageAgainstTheChats_data()
    {
        QTest::addColumn<QByteArray>("entries"); // one action, or a list of them
        QTest::addColumn<QByteArray>("chat");    // the state's messages of p1
        QTest::addColumn<bool>("stateAnswers");
        QTest::addColumn<int>("posts");
        QTest::addColumn<bool>("done");

        const QByteArray marked = R"({"kind":"message","id":"local-1","salonId":"p1","body":{"senderRole":"provider","clientPhone":"0700000001","text":"hi"},"unconfirmed":true,"sentAt":"2025-03-06T03:00:00.000Z"})";
        const QByteArray twin = QByteArray(marked).replace("local-1", "local-2");
        const auto chat = [](const char* id, const char* role, const char* text, const char* time) {
            const QJsonObject m{{u"id"_s, QString::fromUtf8(id)}, {u"senderRole"_s, QString::fromUtf8(role)},
                                {u"clientPhone"_s, u"0700000001"_s}, {u"text"_s, QString::fromUtf8(text)},
                                {u"time"_s, QString::fromUtf8(time)}};
            return QJsonDocument(QJsonArray{m}).toJson(QJsonDocument::Compact);
        };
        QTest::addRow("under its local id") << marked << chat("local-1", "provider", "hi", "2025-03-06T03:00:01Z") << true << 0 << true;
        QTest::addRow("the same text after the attempt")
            << marked << chat("m9", "provider", "hi", "2025-03-06T03:00:02Z") << true << 0 << true;
        QTest::addRow("the server's clock a little behind")
            << marked << chat("m9", "provider", "hi", "2025-03-06T02:55:00Z") << true << 0 << true;
        QTest::addRow("the same text long before") << marked << chat("m9", "provider", "hi", "2025-03-06T01:00:00Z") << true << 1 << true;
        QTest::addRow("another text") << marked << chat("m9", "provider", "hello", "2025-03-06T03:00:02Z") << true << 1 << true;
        QTest::addRow("the other side's") << marked << chat("m9", "client", "hi", "2025-03-06T03:00:02Z") << true << 1 << true;
        QTest::addRow("two alike, one held") << "[" + marked + "," + twin + "]" << chat("m9", "provider", "hi", "2025-03-06T03:00:02Z")
                                             << true << 1 << true;
        QByteArray both = chat("m9", "provider", "hi", "2025-03-06T03:00:02Z");
        both.replace("}]", "}," + chat("m10", "provider", "hi", "2025-03-06T03:00:03Z").mid(1));
        QTest::addRow("two alike, both held") << "[" + marked + "," + twin + "]" << both << true << 0 << true;
        QTest::addRow("state unreachable") << marked << chat("m9", "provider", "hi", "2025-03-06T03:00:02Z") << false << 0 << false;
        QTest::addRow("unmarked: sent without a look")
            << QByteArray(messageEntry) << chat("m9", "provider", "hi", "2025-03-06T03:00:02Z") << true << 1 << true;
    }

    void markedMessageAgainstTheChats()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QByteArray, chat);
        QFETCH(bool, stateAnswers);
        QFETCH(int, posts);
        QFETCH(bool, done);
        StoreFixture f;
        f.state = obj(baseState);
        f.state.insert(u"chats"_s, QJsonObject{{u"p1"_s, json(chat)}});
        const QList<QJsonObject> queued = entriesOf(entries);
        QVERIFY(f.load(signedIn(Keys::pendingActions, queued)));
        if (!stateAnswers)
            f.server.on("GET", "/state").always(FakeReply::raw(503, "<html/>"));
        f.server.on("POST", "/chats/p1/messages").always(FakeReply::json(obj(R"({"id":"m10"})")));
        f.sync();
        QCOMPARE(f.sent("POST", "/chats/p1/messages").size(), posts);
        QCOMPARE(f.store->pendingActions().isEmpty(), done);
    }

    // Messages whose requests reach the server unanswered, or are lost on the way, are neither
    // sent twice nor lost, also when every text is the same: each queued one is matched only to a
    // copy no earlier send has claimed. Against a server that keeps the Idempotency-Key and one
    // that ignores it. A step per request: "a" kept and answered, "s" kept and not answered, "l"
    // lost on the way; later requests are kept and answered.
    void unansweredMessagesAreFoundNotResent_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<bool>("repeated");
        QTest::addColumn<bool>("dedupes");
        for (const bool dedupes : {false, true}) {
            const char* server = dedupes ? "keeps the key" : "ignores the key";
            for (const bool repeated : {false, true}) {
                const char* texts = repeated ? "one text" : "distinct texts";
                QTest::addRow("kept unanswered, %s, %s", texts, server) << QByteArray("s") << repeated << dedupes;
                QTest::addRow("after one answered, lost, %s, %s", texts, server) << QByteArray("al") << repeated << dedupes;
                QTest::addRow("mixed, %s, %s", texts, server) << QByteArray("aslasl") << repeated << dedupes;
                QTest::addRow("the replay unanswered too, %s, %s", texts, server)
                    << QByteArray("alsslls") << repeated << dedupes;
                QTest::addRow("lost before an answered one, %s, %s", texts, server)
                    << QByteArray("la") << repeated << dedupes;
            }
        }
    }

    void unansweredMessagesAreFoundNotResent()
    {
        QFETCH(QByteArray, steps);
        QFETCH(bool, repeated);
        QFETCH(bool, dedupes);
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load(signedIn()));
        f.sync();
        f.store->api().setHeaderTimeout(std::chrono::milliseconds(400));
        int requests = 0;
        QHash<QByteArray, QJsonObject> kept; // by Idempotency-Key
        f.server.on("POST", "/chats/p1/messages").handle([&](const RecordedRequest& r) {
            const char step = requests < steps.size() ? steps.at(requests) : 'a';
            ++requests;
            const QByteArray key = r.header("idempotency-key");
            QJsonObject m = kept.value(key);
            if (step != 'l' && !(dedupes && kept.contains(key))) {
                // The server keeps the message under an id of its own.
                m = r.json.toObject();
                m.insert(u"id"_s, u"srv-%1"_s.arg(requests));
                m.insert(u"time"_s, toUtcIso(f.clock.now()));
                QJsonObject chats = f.state.value("chats"_L1).toObject();
                QJsonArray chat = chats.value("p1"_L1).toArray();
                chat.append(m);
                chats.insert(u"p1"_s, chat);
                f.state.insert(u"chats"_s, chats);
                kept.insert(key, m);
            }
            return step == 'a' ? FakeReply::json(m) : FakeReply::never();
        });

        // Four messages; the steps meet their requests and the replays in the order they go.
        QStringList texts;
        for (int i = 0; i < 4; ++i) {
            texts << (repeated ? u"ok"_s : u"ok %1"_s.arg(i));
            testutil::await(f.store->chatOps().sendMessage(*f.store->salonById(u"p1"_s), texts.last(),
                                                           ChatPeer{std::nullopt, u"Нурлан"_s, u"0700000001"_s}));
            f.clock.advance(5000);
        }
        for (int pass = 0; pass < 6 && !f.store->pendingActions().isEmpty(); ++pass) {
            f.sync();
            f.clock.advance(5000);
        }
        QVERIFY(f.store->pendingActions().isEmpty());
        f.sync();
        QStringList held;
        for (const ChatMessage& m : f.store->chats().value(u"p1"_s))
            held << m.text;
        held.sort();
        texts.sort();
        QCOMPARE(held, texts);
        for (const RecordedRequest& r : f.sent("POST", "/chats/p1/messages"))
            QVERIFY(r.header("idempotency-key").startsWith("local-"));
    }

    // Messages and status changes carry their id as the key, the same when they are sent again.
    void actionsCarryTheirKey()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load(signedIn()));
        f.sync();
        f.server.on("PATCH", "/bookings/b1").always(FakeReply::dropConnection());
        f.server.on("POST", "/chats/p1/messages").reply(FakeReply::empty(503)).always(FakeReply::empty(201));
        testutil::await(f.store->bookingOps().setStatus(u"b1"_s, BookingStatus::canceled));
        testutil::await(f.store->chatOps().sendMessage(*f.store->salonById(u"p1"_s), u"hello"_s,
                                                       ChatPeer{std::nullopt, u"Нурлан"_s, u"0700000001"_s}));
        QCOMPARE(f.store->pendingActions().size(), 2);
        f.server.on("PATCH", "/bookings/b1").always(FakeReply::json(obj("{}")));
        f.sync();
        QTRY_VERIFY(f.store->pendingActions().isEmpty());
        const QList<RecordedRequest> patches = f.sent("PATCH", "/bookings/b1");
        const QList<RecordedRequest> posts = f.sent("POST", "/chats/p1/messages");
        QVERIFY(patches.size() >= 2);
        QCOMPARE(posts.size(), 2);
        QVERIFY(patches.first().header("idempotency-key").startsWith("status-"));
        QVERIFY(posts.first().header("idempotency-key").startsWith("local-"));
        for (const RecordedRequest& r : patches)
            QCOMPARE(r.header("idempotency-key"), patches.first().header("idempotency-key"));
        QCOMPARE(posts.last().header("idempotency-key"), posts.first().header("idempotency-key"));
    }

    // A server that sends headers and then a byte a minute does not hold up the pass, nor every
    // pass after it.
    void stalledStateDoesNotHangTheSync()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            signedIn()(p, s);
            p.setWhole(Keys::stateDeadlineMs, 400);
            p.setWhole(Keys::requestDeadlineMs, 400);
        }));
        QJsonObject padded = f.state;
        padded.insert(u"pad"_s, QString(500, u'x'));
        f.server.on("GET", "/state").always(FakeReply::json(padded).trickle(1, 60000));
        QVERIFY(syncEnds(f));
        QVERIFY(!f.store->online());
        QVERIFY(syncEnds(f));
        QCOMPARE(f.sent("GET", "/state").size(), 2);
        // A stalled answer to a queued booking keeps it queued, and the pass still ends.
        f.store->prefs().setText(Keys::pendingBookings, queueText({obj(bookingEntry)}));
        f.server.on("POST", "/bookings").always(FakeReply::json(obj(R"({"id":"b9","pad":"xxxxxxxxxxxxxxxxxxxx"})")).trickle(1, 60000));
        QVERIFY(syncEnds(f));
        QCOMPARE(f.store->pendingBookings().size(), 1);
        // With a good state again, the marked booking is looked for first.
        f.store->api().setDeadlines(Api::defaultStateDeadline, Api::defaultDeadline);
        f.server.on("GET", "/state").always(FakeReply::json(f.state));
        f.server.on("POST", "/bookings").always(FakeReply::json(obj(R"({"id":"b9"})")));
        QVERIFY(syncEnds(f));
        QVERIFY(f.store->pendingBookings().isEmpty());
        QVERIFY(f.store->online());
    }

    // A queue that cannot be written fails the operation with a clear word and leaves the stored
    // queue as it was; a replay that cannot mark its entry sends nothing.
    void failedQueueWrites()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"prefs.sqlite3"_s);
        StoreFixture f;
        f.ownPrefs = SqlitePrefs::open(path);
        QVERIFY(f.ownPrefs);
        f.ownPrefs->setText(Keys::language, u"en"_s);
        f.state = obj(baseState);
        QVERIFY(f.load());
        f.signIn();
        Prefs& prefs = f.store->prefs();
        const QString queued = queueText({obj(bookingEntry)});
        QVERIFY(prefs.setText(Keys::pendingBookings, queued));
        QVERIFY(prefs.setText(Keys::pendingActions, u"[]"_s));

        // The device's storage refuses every change of the queues.
        QVERIFY(testutil::execOnFile(path, u"CREATE TRIGGER full BEFORE INSERT ON prefs "
                                           "WHEN NEW.key IN ('ulvo.pendingBookings', 'ulvo.pendingActions') "
                                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        f.server.on("POST", "/bookings").always(FakeReply::dropConnection());
        f.server.on("PATCH", "/bookings/b1").always(FakeReply::dropConnection());
        f.server.on("POST", "/chats/p1/messages").always(FakeReply::dropConnection());

        // A booking that can be neither sent nor queued says so.
        const qsizetype shown = f.store->bookings().size();
        const BookResult r = testutil::await(f.store->bookingOps().book(orderFor(*f.store)));
        QCOMPARE(r.result, SubmitResult::rejected);
        QCOMPARE(r.code, std::optional<QString>(u"not_saved"_s));
        QCOMPARE(f.store->notice()->title(), u"Not saved"_s);
        QCOMPARE(prefs.text(Keys::pendingBookings), std::optional<QString>(queued));
        QCOMPARE(f.store->bookings().size(), shown);

        // A status change goes back, and says so; a message disappears.
        QCOMPARE(testutil::await(f.store->bookingOps().setStatus(u"b1"_s, BookingStatus::canceled)).kind,
                 StatusOutcome::Kind::notSaved);
        QCOMPARE(f.store->bookingById(u"b1"_s)->status, BookingStatus::booked);
        testutil::await(f.store->chatOps().sendMessage(*f.store->salonById(u"p1"_s), u"hello"_s,
                                                       ChatPeer{std::nullopt, u"Нурлан"_s, u"0700000001"_s}));
        QVERIFY(f.store->chats().value(u"p1"_s).isEmpty());
        QCOMPARE(prefs.text(Keys::pendingActions), std::optional<QString>(u"[]"_s));
        QCOMPARE(noticeTitles(*f.store).count(u"Not saved"_s), 3);
        QVERIFY(!noticeTitles(*f.store).contains(u"Offline"_s));

        // The replay cannot mark the queued booking: it is not sent, and stays.
        f.server.on("POST", "/bookings").always(FakeReply::json(obj(R"({"id":"b9"})")));
        const int posts = int(f.sent("POST", "/bookings").size());
        f.sync();
        QCOMPARE(int(f.sent("POST", "/bookings").size()), posts);
        QCOMPARE(prefs.text(Keys::pendingBookings), std::optional<QString>(queued));

        // Storage back: it goes once.
        QVERIFY(testutil::execOnFile(path, u"DROP TRIGGER full"_s));
        f.sync();
        QCOMPARE(int(f.sent("POST", "/bookings").size()), posts + 1);
        QVERIFY(f.store->pendingBookings().isEmpty());
    }

    // A queued booking canceled while the replay is under way is not sent.
    void bookingCanceledDuringTheReplayIsNotSent()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QJsonObject second = obj(bookingEntry);
        second.insert(u"localId"_s, u"offline-2"_s);
        QVERIFY(f.load(signedIn(Keys::pendingBookings, {obj(bookingEntry), second})));
        f.server.on("POST", "/bookings").reply(FakeReply::json(obj(R"({"id":"b8"})")).held())
            .always(FakeReply::json(obj(R"({"id":"b9"})")));
        bool done = false;
        auto pass = [&]() -> QCoro::Task<void> {
            co_await f.store->sync();
            done = true;
        };
        auto t = pass();
        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(f.store->changeQueuedBooking(u"offline-2"_s, BookingStatus::canceled));
        f.server.releaseHeld();
        QTRY_VERIFY(done);
        QCOMPARE(f.sent("POST", "/bookings").size(), 1);
        QVERIFY(f.store->pendingBookings().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStoreQueue)
#include "test_store_queue.moc"
