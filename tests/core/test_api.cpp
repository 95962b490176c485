/*
 * Exercises the HTTP client Api against FakeServer, a server in the same test that records what it
 * receives and answers as told. Most tests script a route, make a call through outcomeOf(), which
 * folds a value, a refusal or a transport failure into one Outcome, and then compare that Outcome
 * and the recorded request with what is expected. Tests with a _data() partner run once per row of
 * its table. init() and cleanup() build and drop the server and the client around each run, so
 * routes, tokens, limits and deadlines set in one run do not reach the next. The last tests call
 * free functions and error types directly, without a request.
 */
#include "core/api.h"
#include "core/api_reply.h"
#include "support/fake_server.h"
#include "support/test_util.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <functional>
#include <variant>

using namespace Qt::StringLiterals;
using testutil::await;
using testutil::json;
using testutil::obj;

namespace {

// What a call ended in: a value, a refusal or another failure.
struct Outcome {
    // Set on success, and then refusal and failure stay empty. A set optional may still hold JSON
    // null, so tests that check only for success look at whether it is set and not at its content.
    std::optional<QJsonValue> value;
    // An error answer that the client could read: an HTTP status with an optional code from the
    // server.
    std::optional<ApiError> refusal;
    // The kind of an ApiFailure, for calls that ended without a usable answer.
    std::optional<ApiFailure::Kind> failure;
    // Copied from ApiFailure, so it has meaning only beside failure; it stays false for a value
    // and for a refusal.
    bool maybeApplied = false;
};

// Runs the task to its end and sorts the result. The task is taken as an rvalue because awaiting
// consumes it. An exception of another type is not caught here and leaves the test function, so it
// cannot pass for an expected failure.
template <typename T>
Outcome outcomeOf(QCoro::Task<T>&& task)
{
    Outcome o;
    try {
        // A call without a result has nothing to store, so JSON null stands for its success.
        // Without this branch a void task could not be wrapped in a QJsonValue, and its success
        // would look the same as an empty Outcome.
        if constexpr (std::is_void_v<T>) {
            await(std::move(task));
            o.value = QJsonValue(QJsonValue::Null);
        } else {
            o.value = QJsonValue(await(std::move(task)));
        }
    } catch (const ApiError& e) {
        o.refusal = e;
    } catch (const ApiFailure& e) {
        o.failure = e.kind;
        o.maybeApplied = e.maybeApplied;
    }
    return o;
}

// Gives the names used in the expected columns of the data tables, so renaming one here means
// changing those strings too. The switch has no default, which lets a compiler warn when a kind is
// added; the "?" after it is reached only by a value outside the listed ones.
QString kindName(ApiFailure::Kind k)
{
    switch (k) {
    case ApiFailure::Kind::Timeout: return u"Timeout"_s;
    case ApiFailure::Kind::Network: return u"Network"_s;
    case ApiFailure::Kind::Redirect: return u"Redirect"_s;
    case ApiFailure::Kind::TooLarge: return u"TooLarge"_s;
    case ApiFailure::Kind::BadText: return u"BadText"_s;
    case ApiFailure::Kind::NotJson: return u"NotJson"_s;
    case ApiFailure::Kind::WrongShape: return u"WrongShape"_s;
    case ApiFailure::Kind::BadPath: return u"BadPath"_s;
    case ApiFailure::Kind::BadBase: return u"BadBase"_s;
    }
    return u"?"_s;
}

// Well-formed JSON around one broken character: 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is
// "(" and not a continuation byte (0x80 to 0xBF). As nothing else is wrong with the text, the
// failure must come from decoding it.
QByteArray invalidUtf8String()
{
    return QByteArray("{\"a\":\"\xC3\x28\"}");
}

} // namespace

// Qt Test runs the private slots as tests, except for init(), cleanup() and the _data() functions,
// which it calls around or before them. The server and the client below are valid only between
// init() and cleanup().
class TestApi : public QObject {
    Q_OBJECT

    FakeServer* server = nullptr;
    Api* api = nullptr;

private Q_SLOTS:
    // The server has to be listening before the client is made, because the client takes its
    // address from baseUrl().
    void init()
    {
        server = new FakeServer(this);
        QVERIFY(server->start());
        api = new Api(server->baseUrl(), this);
    }

    // The client goes first so that it does not outlive the server it talks to. Both have this
    // object as parent, but without the explicit delete they would pile up, one pair per test row,
    // until the whole run ends. The pointers are cleared so that a later init() that stops early
    // leaves no stale pointer to delete a second time.
    void cleanup()
    {
        delete api;
        delete server;
        api = nullptr;
        server = nullptr;
    }

    // Covers three requests on one client: without a token, with one, and after it was taken away.
    // The content type differs as well: a GET without a body says plain "application/json", while
    // a PATCH with one adds the charset, which matters here because the name is Cyrillic.
    void headersAndToken()
    {
        server->on("GET", "/state").always(FakeReply::json(obj("{}")));
        server->on("PATCH", "/me").always(FakeReply::json(obj("{}")));

        await(api->state());
        const RecordedRequest get = server->last();
        QCOMPARE(get.header("content-type"), QByteArray("application/json"));
        QVERIFY(!get.hasHeader("authorization"));
        QVERIFY(!get.hasHeader("cookie"));

        api->setToken(QStringLiteral("tok-1"));
        await(api->updateName(QStringLiteral("Айгуль")));
        const RecordedRequest patch = server->last();
        QCOMPARE(patch.header("authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(patch.header("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(patch.json, json(R"({"name":"Айгуль"})"));

        // The token is read when each request is built.
        api->setToken(std::nullopt);
        await(api->state());
        QVERIFY(!server->last().hasHeader("authorization"));
    }

    // A path in the base address is dropped and not put in front of the call's path: base
    // ".../api/v1/" and call "/state" give the target "/state", not "/api/v1/state".
    void basePathIsReplaced()
    {
        server->on("GET", "/state").always(FakeReply::json(obj("{}")));
        api->setBaseUrl(server->baseUrl() + QStringLiteral("/api/v1/"));
        await(api->state());
        QCOMPARE(server->last().rawTarget, QByteArray("/state"));
    }

    void acceptableBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("ok");
        QTest::addRow("https") << "https://api.example.org" << true;
        QTest::addRow("https with port and path") << "https://api.example.org:8443/x" << true;
        QTest::addRow("plain http elsewhere") << "http://api.example.org" << false;
        QTest::addRow("plain http private range") << "http://192.168.1.5:8080" << false;
        QTest::addRow("http loopback v4") << "http://127.0.0.1:8080" << true;
        QTest::addRow("http loopback other v4") << "http://127.0.0.2" << true;
        QTest::addRow("http localhost") << "http://localhost:3000" << true;
        QTest::addRow("http loopback v6") << "http://[::1]:3000" << true;
        QTest::addRow("other scheme") << "ftp://127.0.0.1" << false;
        QTest::addRow("no host") << "https://" << false;
        QTest::addRow("garbage") << "not a url" << false;
    }

    void acceptableBase()
    {
        QFETCH(QString, base);
        QFETCH(bool, ok);
        QCOMPARE(Api::isAcceptableBase(QUrl(base)), ok);
    }

    // BadBase, and not Network or Timeout, shows that the call ended at the address check and not
    // in an attempt to connect. The token is set so that there would be something to give away.
    void insecureBaseSendsNothing()
    {
        api->setBaseUrl(QStringLiteral("http://api.example.org"));
        api->setToken(QStringLiteral("secret"));
        const Outcome o = outcomeOf(api->state());
        QCOMPARE(o.failure, ApiFailure::Kind::BadBase);
        QCOMPARE(server->count(), 0);
    }

    // The rows separate cases that are close to each other. An empty success body reads as null,
    // but one of bare whitespace is NotJson. An error status with a readable or empty body is a
    // refusal, with a null code unless the body is an object whose "error" is text. An error
    // status whose body is not JSON or not valid UTF-8 is a failure instead, so a proxy's HTML
    // page is not taken for the server's own answer.
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // expected: "value:<json>", "refused:<status>:<code or null>", "failed:<kind>"
        QTest::addColumn<QString>("expected");

        const QByteArray js = "application/json";
        QTest::addRow("object") << 200 << QByteArray(R"({"a":1})") << js << R"(value:{"a":1})";
        QTest::addRow("list") << 201 << QByteArray("[1,2]") << js << "value:[1,2]";
        QTest::addRow("bare true") << 200 << QByteArray("true") << js << "value:true";
        QTest::addRow("bare text") << 200 << QByteArray(R"("ok")") << js << R"(value:"ok")";
        QTest::addRow("bare number") << 200 << QByteArray(" 5 ") << js << "value:5";
        QTest::addRow("bare null") << 200 << QByteArray("null") << js << "value:null";
        QTest::addRow("empty 200") << 200 << QByteArray() << js << "value:null";
        QTest::addRow("empty 204") << 204 << QByteArray() << js << "value:null";
        QTest::addRow("whitespace only") << 200 << QByteArray("  \n") << js << "failed:NotJson";
        QTest::addRow("two values") << 200 << QByteArray("1,2") << js << "failed:NotJson";
        QTest::addRow("html 200") << 200 << QByteArray("<html></html>") << QByteArray("text/html") << "failed:NotJson";
        QTest::addRow("invalid utf-8") << 200 << invalidUtf8String() << js << "failed:BadText";
        QTest::addRow("refusal with code") << 409 << QByteArray(R"({"error":"slot_busy"})") << js
                                           << "refused:409:slot_busy";
        QTest::addRow("refusal empty body") << 404 << QByteArray() << js << "refused:404:null";
        QTest::addRow("refusal code not text") << 400 << QByteArray(R"({"error":5})") << js << "refused:400:null";
        QTest::addRow("refusal list body") << 422 << QByteArray(R"(["x"])") << js << "refused:422:null";
        QTest::addRow("unauthorized") << 401 << QByteArray(R"({"error":"unauthorized"})") << js
                                      << "refused:401:unauthorized";
        QTest::addRow("server error html") << 500 << QByteArray("<h1>Bad gateway</h1>") << QByteArray("text/html")
                                           << "failed:NotJson";
        QTest::addRow("refusal invalid utf-8") << 403 << invalidUtf8String() << js << "failed:BadText";
    }

    // Turns the Outcome into the same notation as the expected column, so one comparison covers
    // both the sort of ending and its details. For example, a 409 with {"error":"slot_busy"}
    // becomes "refused:409:slot_busy". The last branch may read failure unchecked, because
    // outcomeOf() has filled one of the three.
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, expected);

        server->on("POST", "/x").reply(FakeReply::raw(status, body, contentType));
        const Outcome o = outcomeOf(api->send("POST", ApiPath(u"/x"), QJsonObject()));

        QString got;
        if (o.value)
            got = QStringLiteral("value:") + testutil::text(*o.value);
        else if (o.refusal)
            got = QStringLiteral("refused:%1:%2").arg(o.refusal->status).arg(o.refusal->code.value_or(u"null"_s));
        else
            got = QStringLiteral("failed:") + kindName(*o.failure);
        QCOMPARE(got, expected);
    }

    // The same empty body can be a success or a failure, depending on what the named call promises
    // its caller.
    void replyShapes()
    {
        // An empty success is fine where no reply is read, and a failure (not a refusal) where an
        // object is expected.
        server->on("DELETE", "/workers/w1").reply(FakeReply::empty(204));
        // Tests only that the optional is set; a null inside it would pass as well.
        QVERIFY(outcomeOf(api->deleteWorker(QStringLiteral("w1"))).value);

        server->on("GET", "/state").reply(FakeReply::json(json("[]")));
        // A list is valid JSON, so this is WrongShape and not NotJson: the reply was read, but
        // state() promises an object.
        QCOMPARE(outcomeOf(api->state()).failure, ApiFailure::Kind::WrongShape);
        server->on("GET", "/me").reply(FakeReply::empty(200));
        QCOMPARE(outcomeOf(api->me()).failure, ApiFailure::Kind::WrongShape);

        // The slots reply is a list; anything else is wrapped into one.
        server->on("GET", "/salons/s1/slots").reply(FakeReply::json(obj(R"({"date":"2025-03-05"})")));
        // The caller can go through the result as a list in both cases: the single object
        // {"date":...} arrives as a list of one.
        const QJsonArray wrapped = await(api->slots(QStringLiteral("s1"), {QStringLiteral("a")},
                                                    QDate(2025, 3, 5), std::nullopt, false));
        QCOMPARE(QJsonValue(wrapped), json(R"([{"date":"2025-03-05"}])"));
    }

    // The body is chosen so that parsing it and writing it again would show: QJsonObject sorts its
    // keys, which would put "a" before "z", and the spaces would be lost. Equal bytes therefore
    // mean that the text was passed through as received.
    void rawStateBytesAreKept()
    {
        const QByteArray body = R"({"z":1, "a":[ ]})";
        server->on("GET", "/state").reply(FakeReply::raw(200, body, "application/json"));
        QCOMPARE(await(api->stateBytes()), body);
        // A refusal is still decoded.
        server->on("GET", "/state").reply(FakeReply::json(503, obj(R"({"error":"maintenance"})")));
        // The flag is needed because a call that returned normally would skip the catch block;
        // without it the test could not tell a missing refusal from the right one.
        bool refused = false;
        try {
            await(api->stateBytes());
        } catch (const ApiError& e) {
            refused = e.code == QStringLiteral("maintenance");
        }
        QVERIFY(refused);
    }

    // Pins the method, the path and the body that each listed operation puts on the wire, as the
    // server sees them. The cases share one loop instead of a data table, so every check carries
    // the case's name to say which one failed.
    void namedOperations()
    {
        // The call gets the client as a parameter, so the table does not depend on the member
        // pointer. The body is JSON text and is compared after parsing, so key order and spacing
        // do not matter.
        struct Case {
            const char* name;
            std::function<Outcome(Api&)> call;
            QByteArray method;
            QByteArray rawPath;
            const char* body; // nullptr: no body
        };
        // Some lambdas below capture this by reference, so it has to stay alive until the loop has
        // called them.
        const QString id = QStringLiteral("id1");
        // Pairs to keep apart when editing: startConnect sends an empty object, while nullptr
        // means that no body bytes are sent at all; clearChat without a client sends an explicit
        // null and does not leave the key out. updateSalon and setSalonServices share a route, as
        // do updateWorker and setWorkerRole, and differ by body alone. The payout 2147483648 is
        // one more than a signed 32-bit integer holds, so a narrowing on the way would show.
        const QList<Case> cases = {
            {"state", [](Api& a) { return outcomeOf(a.state()); }, "GET", "/state", nullptr},
            {"me", [](Api& a) { return outcomeOf(a.me()); }, "GET", "/me", nullptr},
            {"updateName", [](Api& a) { return outcomeOf(a.updateName(u"Ann"_s)); }, "PATCH", "/me", R"({"name":"Ann"})"},
            {"deleteAccount", [](Api& a) { return outcomeOf(a.deleteAccount(u"123456"_s)); }, "DELETE", "/me",
             R"({"code":"123456"})"},
            {"openBusiness", [](Api& a) { return outcomeOf(a.openBusiness(obj(R"({"kind":"salon"})"))); }, "POST",
             "/me/business", R"({"kind":"salon"})"},
            {"openBranch", [](Api& a) { return outcomeOf(a.openBranch(u"East"_s)); }, "POST", "/me/branches",
             R"({"name":"East"})"},
            {"authOptions", [](Api& a) { return outcomeOf(a.authOptions()); }, "GET", "/auth/options", nullptr},
            {"startConnect", [](Api& a) { return outcomeOf(a.startConnect()); }, "POST", "/auth/connect", "{}"},
            {"pollConnect", [&](Api& a) { return outcomeOf(a.pollConnect(id, u"s3"_s)); }, "POST",
             "/auth/connect/id1/poll", R"({"secret":"s3"})"},
            {"requestDeletionCode", [](Api& a) { return outcomeOf(a.requestDeletionCode(u"996555123456"_s)); },
             "POST", "/auth/request-code", R"({"phone":"996555123456","purpose":"delete"})"},
            {"register", [](Api& a) { return outcomeOf(a.registerAccount(u"t1"_s, u"Ann"_s, u"0555"_s)); },
             "POST", "/auth/register", R"({"linkTicket":"t1","name":"Ann","phone":"0555"})"},
            {"signInWithEmail", [](Api& a) { return outcomeOf(a.signInWithEmail(u"a@b.kg"_s, u"111111"_s)); },
             "POST", "/auth/identity", R"({"provider":"email","email":"a@b.kg","code":"111111"})"},
            {"requestEmailCode", [](Api& a) { return outcomeOf(a.requestEmailCode(u"a@b.kg"_s)); }, "POST",
             "/auth/email/request", R"({"email":"a@b.kg"})"},
            {"industries", [](Api& a) { return outcomeOf(a.industries()); }, "GET", "/industries", nullptr},
            {"updateSalon", [&](Api& a) { return outcomeOf(a.updateSalon(id, obj(R"({"name":"N"})"))); }, "PATCH",
             "/salons/id1", R"({"name":"N"})"},
            {"setSalonServices",
             [&](Api& a) { return outcomeOf(a.setSalonServices(id, {u"a"_s, u"b"_s})); }, "PATCH", "/salons/id1",
             R"({"serviceIds":["a","b"]})"},
            {"closeBranch", [&](Api& a) { return outcomeOf(a.closeBranch(id, u"s2"_s)); }, "POST",
             "/salons/id1/close", R"({"moveStaffTo":"s2"})"},
            {"createBooking", [](Api& a) { return outcomeOf(a.createBooking(obj(R"({"x":1})"))); }, "POST",
             "/bookings", R"({"x":1})"},
            {"updateBooking", [&](Api& a) { return outcomeOf(a.updateBooking(id, obj(R"({"status":"booked"})"))); },
             "PATCH", "/bookings/id1", R"({"status":"booked"})"},
            {"createWorker", [](Api& a) { return outcomeOf(a.createWorker(obj(R"({"name":"W"})"))); }, "POST",
             "/workers", R"({"name":"W"})"},
            {"updateWorker", [&](Api& a) { return outcomeOf(a.updateWorker(id, obj(R"({"payPercent":50})"))); },
             "PATCH", "/workers/id1", R"({"payPercent":50})"},
            {"setWorkerRole", [&](Api& a) { return outcomeOf(a.setWorkerRole(id, u"admin"_s)); }, "PATCH",
             "/workers/id1", R"({"salonRole":"admin"})"},
            {"deleteWorker", [&](Api& a) { return outcomeOf(a.deleteWorker(id)); }, "DELETE", "/workers/id1", nullptr},
            {"createService", [](Api& a) { return outcomeOf(a.createService(obj(R"({"title":"T"})"))); }, "POST",
             "/services", R"({"title":"T"})"},
            {"updateService", [&](Api& a) { return outcomeOf(a.updateService(id, obj(R"({"price":100})"))); },
             "PATCH", "/services/id1", R"({"price":100})"},
            {"createPayroll", [](Api& a) { return outcomeOf(a.createPayroll(obj(R"({"payout":2147483648})"))); },
             "POST", "/payrolls", R"({"payout":2147483648})"},
            {"deletePayroll", [&](Api& a) { return outcomeOf(a.deletePayroll(id)); }, "DELETE", "/payrolls/id1",
             nullptr},
            {"createRating", [](Api& a) { return outcomeOf(a.createRating(obj(R"({"stars":5})"))); }, "POST",
             "/ratings", R"({"stars":5})"},
            {"sendMessage", [&](Api& a) { return outcomeOf(a.sendMessage(id, obj(R"({"text":"hi"})"))); }, "POST",
             "/chats/id1/messages", R"({"text":"hi"})"},
            {"editMessage", [&](Api& a) { return outcomeOf(a.editMessage(id, u"m1"_s, u"new"_s)); }, "PATCH",
             "/chats/id1/messages/m1", R"({"text":"new"})"},
            {"deleteMessage", [&](Api& a) { return outcomeOf(a.deleteMessage(id, u"m1"_s)); }, "DELETE",
             "/chats/id1/messages/m1", nullptr},
            {"pinMessage", [&](Api& a) { return outcomeOf(a.pinMessage(id, u"m1"_s, false)); }, "POST",
             "/chats/id1/messages/m1/pin", R"({"pinned":false})"},
            {"decideReceipt",
             [&](Api& a) { return outcomeOf(a.decideReceipt(id, u"m1"_s, obj(R"({"action":"accept"})"))); }, "POST",
             "/chats/id1/messages/m1/receipt", R"({"action":"accept"})"},
            {"clearChat with client", [&](Api& a) { return outcomeOf(a.clearChat(id, u"0555"_s)); }, "POST",
             "/chats/id1/clear", R"({"client":"0555"})"},
            {"clearChat without client", [&](Api& a) { return outcomeOf(a.clearChat(id, std::nullopt)); }, "POST",
             "/chats/id1/clear", R"({"client":null})"},
        };

        // One empty object serves as the answer for the whole table, so a call sent to a wrong
        // path still gets a reply and the path check below reports it by name.
        server->setFallback(FakeReply::json(obj("{}")));
        for (const Case& c : cases) {
            // Without this the count below would add up over the cases, and it must be exactly 1
            // for each: one operation, one request.
            server->clearRequests();
            const Outcome o = c.call(*api);
            QVERIFY2(o.value, c.name);
            QVERIFY2(server->count() == 1, c.name);
            const RecordedRequest r = server->last();
            QVERIFY2(r.method == c.method, c.name);
            QVERIFY2(r.rawTarget == c.rawPath, qPrintable(QString::fromLatin1(c.name) + u": "_s +
                                                           QString::fromLatin1(r.rawTarget)));
            if (c.body)
                QVERIFY2(r.json == json(c.body), c.name);
            else
                QVERIFY2(r.body.isEmpty(), c.name);
        }
    }

    // The expected text is the query in the order it was sent, joined by "|". "plan=1" and
    // "days=30" are there in all three rows; minutes appears only when it has a value, and
    // together only when it is true, so there is no "together=0".
    void slotsQuery_data()
    {
        QTest::addColumn<std::optional<int>>("minutes");
        QTest::addColumn<bool>("together");
        QTest::addColumn<QString>("expected");
        QTest::addRow("minutes, not together") << std::optional<int>(90) << false
                                               << "date=2025-03-05|plan=1|minutes=90|serviceIds=a,b|days=30";
        QTest::addRow("together, no minutes") << std::optional<int>() << true
                                              << "date=2025-03-05|plan=1|together=1|serviceIds=a,b|days=30";
        QTest::addRow("both") << std::optional<int>(120) << true
                              << "date=2025-03-05|plan=1|together=1|minutes=120|serviceIds=a,b|days=30";
    }

    // Joins the recorded pairs as a list and not a map, so a change in their order or a repeated
    // key fails the test as well as a wrong value.
    void slotsQuery()
    {
        QFETCH(std::optional<int>, minutes);
        QFETCH(bool, together);
        QFETCH(QString, expected);
        server->on("GET", "/salons/s1/slots").reply(FakeReply::json(json("[]")));
        await(api->slots(QStringLiteral("s1"), {QStringLiteral("a"), QStringLiteral("b")}, QDate(2025, 3, 5), minutes,
                         together));
        QStringList items;
        for (const auto& [k, v] : server->last().query)
            items << k + u'=' + v;
        QCOMPARE(items.join(u'|'), expected);
    }

    // The value holds the characters that have a meaning in a query. A bare "&" or "=" would split
    // it, "#" would cut it off, "+" is often read as a space, and the literal "%20" must travel as
    // "%2520" or it would come back as a space. The second pair has such characters in its key,
    // since keys need the same care.
    void queryValuesArriveIntact()
    {
        server->on("GET", "/search").reply(FakeReply::json(json("[]")));
        const QString tricky = QStringLiteral("a+b&c=d%20#e ж");
        ApiQuery query;
        query.append({QStringLiteral("q"), tricky});
        query.append({QStringLiteral("k&=x"), QStringLiteral("1")});
        await(api->send("GET", ApiPath(u"/search"), std::nullopt, query));
        const RecordedRequest r = server->last();
        QCOMPARE(r.query.size(), 2);
        QCOMPARE(r.query.at(0).second, tricky);
        QCOMPARE(r.query.at(1).first, QStringLiteral("k&=x"));
        QCOMPARE(r.path, QStringLiteral("/search"));
    }

    // An id is data and must not change which route is asked. "a/b?c=1#d" becomes
    // a%2Fb%3Fc%3D1%23d, one segment with no query or fragment. The "%" in "50%+1" becomes %25, so
    // decoding once gives the id back. "../state" is harmless once its slash is escaped, as the
    // segment is then no longer a bare "..".
    void idsAreOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addRow("slash, query and fragment") << "a/b?c=1#d" << QByteArray("/bookings/a%2Fb%3Fc%3D1%23d");
        QTest::addRow("dot segment inside") << "../state" << QByteArray("/bookings/..%2Fstate");
        QTest::addRow("percent and plus") << "50%+1" << QByteArray("/bookings/50%25%2B1");
        QTest::addRow("space and cyrillic") << "id ж" << QByteArray("/bookings/id%20%D0%B6");
    }

    // Checks both sides: the raw target shows the escaping, and the decoded path shows that the
    // server gets back the very id that was passed.
    void idsAreOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, rawPath);
        server->setFallback(FakeReply::json(obj("{}")));
        QVERIFY(outcomeOf(api->updateBooking(id, QJsonObject())).value);
        QCOMPARE(server->last().rawTarget, rawPath);
        QCOMPARE(server->last().path, QStringLiteral("/bookings/") + id);
    }

    // Escaping cannot rescue these ids. An empty one would leave the path ending at the
    // collection, and "." and ".." are steps within a path even when written as %2E, so the
    // request could land on another route.
    void unusableIdsSendNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addRow("empty") << "";
        QTest::addRow("dot") << ".";
        QTest::addRow("dot dot") << "..";
    }

    // Tries three ways in: an id that ends the path, one in second place after a good id, and one
    // put into a path built by hand for v2(). The fallback would answer 200, so a request that did
    // go out would show as a value and in the count.
    void unusableIdsSendNothing()
    {
        QFETCH(QString, id);
        server->setFallback(FakeReply::json(obj("{}")));
        QCOMPARE(outcomeOf(api->deleteWorker(id)).failure, ApiFailure::Kind::BadPath);
        QCOMPARE(outcomeOf(api->editMessage(QStringLiteral("c1"), id, QStringLiteral("x"))).failure,
                 ApiFailure::Kind::BadPath);
        QCOMPARE(outcomeOf(api->v2("GET", ApiPath(u"/organizations").id(id))).failure, ApiFailure::Kind::BadPath);
        QCOMPARE(server->count(), 0);
    }

    // The caller leaves out "/v2" and the client puts it in front, while ids in the path are
    // escaped as for the other calls. The second reply is a bare number, so v2() does not insist
    // on an object.
    void v2Prefix()
    {
        server->on("PUT", "/v2/me/hidden-chats").reply(FakeReply::json(obj("{}")));
        server->on("GET", "/v2/organizations/org%2F1").reply(FakeReply::json(json("7")));
        await(api->v2("PUT", ApiPath(u"/me/hidden-chats"), obj(R"({"items":[]})")));
        QCOMPARE(server->last().json, json(R"({"items":[]})"));
        QCOMPARE(await(api->v2("GET", ApiPath(u"/organizations").id(QStringLiteral("org/1")))), json("7"));
    }

    // The headers come after 1500 ms against a limit of 200 ms, a gap wide enough that a slow
    // machine does not change the result.
    void headerTimeout()
    {
        api->setHeaderTimeout(std::chrono::milliseconds(200));
        server->on("GET", "/state").reply(FakeReply::json(obj("{}")).delayHeaders(1500));
        QCOMPARE(outcomeOf(api->state()).failure, ApiFailure::Kind::Timeout);
    }

    void slowBodyIsNotTimedOut()
    {
        // The body is 410 bytes, that is 11 chunks and well over 200 ms. If the limit also covered
        // the body, this call would fail, so it must stay far below the time the body takes.
        api->setHeaderTimeout(std::chrono::milliseconds(200));
        QJsonObject big;
        big.insert(QStringLiteral("pad"), QString(400, u'x'));
        // Headers at once, then 40-byte chunks every 50 ms: about half a second for the body.
        server->on("GET", "/state").reply(FakeReply::json(big).trickle(40, 50));
        const Outcome o = outcomeOf(api->state());
        QVERIFY(o.value);
        QCOMPARE(o.value->toObject(), big);
    }

    // A body many times the reply's own buffer, at once and in pieces, arrives byte for byte.
    void largeBodyArrivesWhole()
    {
        // The strings are numbered, so a lost, doubled or swapped block changes the bytes. Each
        // also holds a non-ASCII character, which a block border may split in two.
        QByteArray body = "[";
        for (int i = 0; body.size() < 1500000; ++i)
            body += "\"" + QByteArray::number(i) + "\u00e9\",";
        // Ends the list after the last comma, which keeps the body valid JSON.
        body += "0]";
        server->on("GET", "/state").reply(FakeReply::raw(200, body, "application/json"));
        QCOMPARE(testutil::await(api->stateBytes()), body);
        // Just over 1.5 million bytes in blocks of 300000 make six blocks, the last one tiny, so
        // the end of the body arrives by itself.
        server->on("GET", "/state").reply(FakeReply::raw(200, body, "application/json").trickle(300000, 20));
        QCOMPARE(testutil::await(api->stateBytes()), body);
        // Blocks that pile up while the loop is held are taken over several turns, every one.
        const QByteArray larger = body.repeated(3);
        // Three lists in a row are not one JSON document; this works because stateBytes() hands
        // over the bytes without parsing them.
        server->on("GET", "/state").reply(FakeReply::raw(200, larger, "application/json"));
        // The timer is queued before the call and fires once the event loop turns inside await, so
        // the 300 ms pause falls into the request and not in front of it.
        QTimer::singleShot(0, [] { QThread::msleep(300); });
        QCOMPARE(testutil::await(api->stateBytes()), larger);
    }

    void brokenConnections_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addRow("closed mid-body") << 0;
        QTest::addRow("closed without answer") << 1;
        QTest::addRow("server gone") << 2;
    }

    // Three ways to lose the server, one kind of failure. In mode 0 the body would be 1010 bytes
    // but ends after 100, so a reply that began well must not pass as complete. In mode 2 nothing
    // listens any more and the connection itself fails.
    void brokenConnections()
    {
        QFETCH(int, mode);
        QJsonObject big;
        big.insert(QStringLiteral("pad"), QString(1000, u'x'));
        if (mode == 0)
            server->on("GET", "/state").reply(FakeReply::json(big).closeAfter(100));
        else if (mode == 1)
            server->on("GET", "/state").always(FakeReply::dropConnection()); // Qt retries a dropped request once
        else
            server->stop();
        QCOMPARE(outcomeOf(api->state()).failure, ApiFailure::Kind::Network);
    }

    // The second server is another origin. The test asks for two things: the caller gets no value
    // from there, and a request that did reach it has no token. The loop simply has nothing to
    // check when the other server was not asked.
    void crossOriginRedirectKeepsToken()
    {
        FakeServer other;
        QVERIFY(other.start());
        other.setFallback(FakeReply::json(obj(R"({"stolen":true})")));
        server->on("GET", "/me").reply(FakeReply::redirect((other.baseUrl() + u"/me"_s).toUtf8()));
        api->setToken(QStringLiteral("secret-token"));

        const Outcome o = outcomeOf(api->me());
        QVERIFY(!o.value);
        for (const RecordedRequest& r : other.requests())
            QVERIFY(!r.hasHeader("authorization"));
    }

    // Both calls use the same client, and the cookie's path "/" covers the second one, so a client
    // that kept cookies would send sid=abc here.
    void cookiesAreNeitherKeptNorSent()
    {
        server->on("GET", "/me").reply(FakeReply::json(obj("{}")).withHeader("Set-Cookie", "sid=abc; Path=/"));
        server->on("GET", "/state").reply(FakeReply::json(obj("{}")));
        await(api->me());
        await(api->state());
        QVERIFY(!server->last().hasHeader("cookie"));
    }

    // Both replies are held back until both requests have arrived. A client that sent one request
    // at a time would never get the second one out, and waitForRequests(2) would fail. The
    // different values of n then show that each reply went to its own caller.
    void concurrentRequests()
    {
        server->on("GET", "/state").reply(FakeReply::json(obj(R"({"n":1})")).held());
        server->on("GET", "/me").reply(FakeReply::json(obj(R"({"n":2})")).held());
        std::optional<QJsonObject> a, b;
        // The lambda is a coroutine that captures by reference, and its captures live in the
        // lambda object and not in the coroutine. It therefore needs a name and must outlive the
        // task; calling a temporary lambda here would leave the coroutine with dangling captures.
        auto first = [&]() -> QCoro::Task<void> { a = co_await api->state(); };
        auto second = [&]() -> QCoro::Task<void> { b = co_await api->me(); };
        auto t1 = first();
        auto t2 = second();
        QVERIFY(server->waitForRequests(2));
        QCOMPARE(server->heldCount(), 2);
        // Guards the test itself: nothing may have finished before the release, or the two calls
        // would not have overlapped.
        QVERIFY(!a && !b);
        server->releaseHeld();
        QTRY_VERIFY(a && b);
        QCOMPARE(a->value(QLatin1StringView("n")), QJsonValue(1));
        QCOMPARE(b->value(QLatin1StringView("n")), QJsonValue(2));
    }


    // Bookings, booking changes and messages take an empty success as done (the next state brings
    // the record); a body that is there but not an object still fails.
    void emptySuccessOfWrites_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        // Three calls with five rows each. The "null" body is the fine line: unlike an empty body
        // it is something the server wrote, and it is not an object, so it is rejected although a
        // plain send() reads both as null.
        for (const char* call : {"createBooking", "updateBooking", "sendMessage"}) {
            QTest::addRow("%s 204", call) << QByteArray(call) << 204 << QByteArray() << true;
            QTest::addRow("%s 200 empty", call) << QByteArray(call) << 200 << QByteArray() << true;
            QTest::addRow("%s 201 empty", call) << QByteArray(call) << 201 << QByteArray() << true;
            QTest::addRow("%s 200 null", call) << QByteArray(call) << 200 << QByteArray("null") << false;
            QTest::addRow("%s 200 list", call) << QByteArray(call) << 200 << QByteArray("[]") << false;
        }
    }

    // On acceptance the caller gets an empty object in place of the missing record, so it can read
    // fields from it without a special case and finds none.
    void emptySuccessOfWrites()
    {
        QFETCH(QByteArray, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        // An empty body goes out with an empty content type, so its acceptance does not depend on
        // the reply being labelled as JSON.
        server->setFallback(FakeReply::raw(status, body, body.isEmpty() ? QByteArray() : QByteArray("application/json")));
        Outcome o;
        if (call == "createBooking")
            o = outcomeOf(api->createBooking(obj("{}")));
        else if (call == "updateBooking")
            o = outcomeOf(api->updateBooking(u"b1"_s, obj("{}")));
        else
            o = outcomeOf(api->sendMessage(u"p1"_s, obj("{}")));
        if (accepted) {
            QVERIFY(o.value);
            QCOMPARE(*o.value, QJsonValue(QJsonObject()));
        } else {
            QCOMPARE(o.failure, ApiFailure::Kind::WrongShape);
            QVERIFY(o.maybeApplied); // the server said yes
        }
    }

    // Only GET follows a redirect, and only to the same origin (named in full or by its path alone,
    // as a proxy in front of the server may answer, with a page of its own as the body). Any other
    // method gets a failure that is not a refusal, and the redirect's target is never asked.
    void redirects_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target"); // "same", "path" (same origin, path only) or "other"
        QTest::addColumn<QString>("expected");
        // Gives 55 rows: for each of the five statuses three for GET and eight for the other
        // methods. The status makes no difference to the outcome, not even 303, which usually
        // turns a POST into a GET. A bare "failed" accepts whatever failure kind ends a GET to
        // another origin, while "failed:Redirect" asks for that kind.
        for (const int status : {301, 302, 303, 307, 308}) {
            QTest::addRow("GET %d same origin", status) << QByteArray("GET") << status << u"same"_s << R"(value:{"at":"target"})";
            QTest::addRow("GET %d same origin, path only", status) << QByteArray("GET") << status << u"path"_s
                                                                    << R"(value:{"at":"target"})";
            QTest::addRow("GET %d other origin", status) << QByteArray("GET") << status << u"other"_s << "failed";
            for (const char* method : {"POST", "PATCH", "DELETE", "PUT"}) {
                QTest::addRow("%s %d same origin", method, status) << QByteArray(method) << status << u"same"_s << "failed:Redirect";
                QTest::addRow("%s %d other origin", method, status) << QByteArray(method) << status << u"other"_s << "failed:Redirect";
            }
        }
    }

    // Looks at the redirect from three sides: what the caller gets, what the first server was
    // asked, and what the second one saw. The two servers answer with different "at" values, so
    // the result also tells who answered.
    void redirects()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        const bool sameOrigin = target != u"other";
        FakeServer other;
        QVERIFY(other.start());
        other.setFallback(FakeReply::json(obj(R"({"at":"elsewhere"})")));
        // The path-only form names no host, so it has to be resolved against the address of the
        // request that was redirected.
        const QByteArray location = target == u"path" ? QByteArray("/target")
                                                      : ((sameOrigin ? server->baseUrl() : other.baseUrl()) + u"/target"_s).toUtf8();
        FakeReply redirect = FakeReply::redirect(location, status).withHeader("Content-Type", "text/html");
        redirect.body = "<html><head><title>Moved</title></head><body><center>nginx</center></body></html>";
        server->on(method, "/x").always(redirect);
        server->setFallback(FakeReply::json(obj(R"({"at":"target"})")));
        api->setToken(u"secret"_s);

        // GET goes out without a body, the other methods with an empty object.
        const std::optional<QJsonObject> body = method == "GET" ? std::nullopt : std::optional<QJsonObject>(obj("{}"));
        const Outcome o = outcomeOf(api->send(method, ApiPath(u"/x"), body));
        QString got = o.value ? u"value:"_s + testutil::text(*o.value)
                              : o.refusal ? u"refused"_s
                                          : (expected == u"failed" ? u"failed"_s : u"failed:"_s + kindName(*o.failure));
        QCOMPARE(got, expected);
        // A redirect means that the server pointed elsewhere instead of acting, so the caller may
        // take the change as not made.
        QVERIFY(!o.maybeApplied);
        // Whatever was not a request to /x must have gone to the target. A followed GET gives 2 -
        // 1 = 1, and a POST that stops at the redirect gives 1 - 1 = 0.
        const int toTarget = int(server->requests().size()) - int(server->requestsTo(method, "/x").size());
        QCOMPARE(toTarget, method == "GET" && sameOrigin ? 1 : 0);
        QVERIFY(other.requests().isEmpty() || !other.last().hasHeader("authorization"));
        if (method != "GET")
            QVERIFY(other.requests().isEmpty());
    }

    // The named reads follow a same-origin redirect as the plain call does, the state's too.
    void redirectedNamedCalls_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addRow("me") << QByteArray("me");
        QTest::addRow("state") << QByteArray("state");
        QTest::addRow("stateBytes") << QByteArray("stateBytes");
    }
    // The redirect is registered with a full address on the same server. A client that treated an
    // absolute address as foreign would fail here.
    void redirectedNamedCalls()
    {
        QFETCH(QByteArray, call);
        const QByteArray path = call == "me" ? "/me" : "/state";
        server->on("GET", path).always(FakeReply::redirect((server->baseUrl() + u"/moved"_s).toUtf8(), 301));
        server->on("GET", "/moved").always(FakeReply::json(obj(R"({"at":"target"})")));
        Outcome o;
        if (call == "me")
            o = outcomeOf(api->me());
        else if (call == "state")
            o = outcomeOf(api->state());
        else {
            // Awaited directly, because outcomeOf() turns results into JSON values and this call's
            // point is the bytes. They must be the target's body and not that of the redirect.
            auto t = api->stateBytes();
            const QByteArray b = testutil::await(std::move(t));
            QCOMPARE(b, QByteArray(R"({"at":"target"})"));
            return;
        }
        QVERIFY(o.value);
        QCOMPARE(o.value->toObject().value("at"_L1), QJsonValue(u"target"_s));
    }

    // The key belongs to a single call. The last booking is sent without one after three calls
    // that had one, so a key kept in the client would show up there.
    void idempotencyKey()
    {
        server->setFallback(FakeReply::json(obj("{}")));
        await(api->createBooking(obj("{}"), u"offline-17"_s));
        QCOMPARE(server->last().header("idempotency-key"), QByteArray("offline-17"));
        await(api->updateBooking(u"b1"_s, obj("{}"), u"status-3"_s));
        QCOMPARE(server->last().header("idempotency-key"), QByteArray("status-3"));
        await(api->sendMessage(u"p1"_s, obj("{}"), u"local-5"_s));
        QCOMPARE(server->last().header("idempotency-key"), QByteArray("local-5"));
        await(api->createBooking(obj("{}")));
        QVERIFY(!server->last().hasHeader("idempotency-key"));
    }

    // The overall deadline ends a call whose body stalls after the headers; the state has its own.
    void stalledBodyHitsTheDeadline_data()
    {
        // The deadline that should not apply is set to the opposite extreme, so mixing up the two
        // shows. In the first row the wrong one would let the call wait for 60 s; in the third it
        // would end a good call after 300 ms.
        QTest::addColumn<bool>("state");
        QTest::addColumn<int>("stateMs");
        QTest::addColumn<int>("otherMs");
        QTest::addColumn<bool>("fails");
        QTest::addRow("state past its deadline") << true << 300 << 60000 << true;
        QTest::addRow("other call past its deadline") << false << 60000 << 300 << true;
        QTest::addRow("state within its deadline") << true << 5000 << 300 << false;
        QTest::addRow("other call within its deadline") << false << 300 << 5000 << false;
    }

    // The header limit is left alone and the headers come at once, so what ends the failing rows
    // is the deadline for the call as a whole.
    void stalledBodyHitsTheDeadline()
    {
        QFETCH(bool, state);
        QFETCH(int, stateMs);
        QFETCH(int, otherMs);
        QFETCH(bool, fails);
        api->setDeadlines(std::chrono::milliseconds(stateMs), std::chrono::milliseconds(otherMs));
        QJsonObject big;
        big.insert(u"pad"_s, QString(200, u'x'));
        // Headers at once, then a few bytes at a time: a second for the whole body, or (past the
        // deadline) a byte a minute.
        const FakeReply reply = fails ? FakeReply::json(big).trickle(1, 60000) : FakeReply::json(big).trickle(50, 200);
        // Both routes get the same reply, and the row decides which one is asked.
        server->on("GET", "/state").reply(reply);
        server->on("GET", "/me").reply(reply);
        QElapsedTimer clock;
        clock.start();
        // In the passing rows the body is 210 bytes, sent as five pieces 200 ms apart. That is
        // longer than the 300 ms of the other deadline and far less than the 5 s of the right one.
        const Outcome o = state ? outcomeOf(api->state()) : outcomeOf(api->me());
        if (fails) {
            QCOMPARE(o.failure, ApiFailure::Kind::Timeout);
            // The kind alone would also fit a time-out by a much later limit; the elapsed time
            // shows that the short deadline did it.
            QVERIFY(clock.elapsed() < 5000);
        } else {
            QVERIFY(o.value);
            QCOMPARE(o.value->toObject(), big);
        }
    }

    // The size cap holds as bytes arrive, whether the body announces its length, lies about it,
    // or has none.
    void sizeCap_data()
    {
        // The cap is the largest size still allowed: 4000 bytes pass and 4001 fail for the state,
        // 2000 and 2001 for other calls. The last row has a body of 10 bytes and fails because of
        // its announced length alone.
        QTest::addColumn<bool>("state");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("form"); // 0 announced, 1 no length, 2 announcing more than it has
        QTest::addColumn<bool>("fails");
        QTest::addRow("state at the cap") << true << 4000 << 0 << false;
        QTest::addRow("state over the cap") << true << 4001 << 0 << true;
        QTest::addRow("state over the cap, no length") << true << 4001 << 1 << true;
        QTest::addRow("state at the cap, no length") << true << 4000 << 1 << false;
        QTest::addRow("other at the cap") << false << 2000 << 0 << false;
        QTest::addRow("other over the cap") << false << 2001 << 0 << true;
        QTest::addRow("other over the cap, no length") << false << 2001 << 1 << true;
        QTest::addRow("announced far over the cap") << false << 10 << 2 << true;
    }

    void sizeCap()
    {
        QFETCH(bool, state);
        QFETCH(int, size);
        QFETCH(int, form);
        QFETCH(bool, fails);
        // State first, then the other calls. Small caps keep the bodies small, and as the two
        // differ, a state of 4000 bytes passes only if its own cap is used.
        api->setSizeCaps(4000, 2000);
        // In the last row the announced bytes do not follow, so a client that ignored the
        // announcement would wait. The deadline turns that into a Timeout and a failed comparison.
        api->setDeadlines(std::chrono::milliseconds(5000), std::chrono::milliseconds(5000));
        // The wrapping takes 8 bytes, six in front of the text and two after it, so size 4001
        // means 3993 times "x". The smallest row, 10, still leaves two; a size below 8 would make
        // the count negative.
        const QByteArray body = "{\"p\":\"" + QByteArray(size - 8, 'x') + "\"}";
        QCOMPARE(body.size(), size);
        FakeReply reply = FakeReply::raw(200, body, "application/json");
        if (form == 1)
            reply = reply.withoutLength();
        else if (form == 2)
            reply = reply.announcing(qint64(1) << 40); // the rest never comes
        const QByteArray path = state ? "/state" : "/x";
        server->on("GET", path).always(reply);
        const Outcome o = state ? outcomeOf(api->state()) : outcomeOf(api->send("GET", ApiPath(QString::fromLatin1(path))));
        if (fails)
            QCOMPARE(o.failure, ApiFailure::Kind::TooLarge);
        else
            QVERIFY2(o.value, qPrintable(o.failure ? kindName(*o.failure) : u"refused"_s));
    }

    // What a failed call tells about the server: whether it may have acted on the request.
    void unknownOutcome_data()
    {
        // The flag tells a caller whether repeating the request could do the thing twice. It is
        // true when the request went out and no answer came, and when a success status came but
        // its body was unusable. It is false when no connection was made or when the status was
        // already an error: a 201 cut short may have created the booking, a 500 cut short is taken
        // as not applied.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("maybeApplied");
        QTest::addRow("no answer in time") << 0 << "Timeout" << true;
        QTest::addRow("connection closed after the request") << 1 << "Network" << true;
        QTest::addRow("server gone") << 2 << "Network" << false;
        QTest::addRow("success cut short") << 3 << "Network" << true;
        QTest::addRow("error cut short") << 4 << "Network" << false;
        QTest::addRow("success that is not JSON") << 5 << "NotJson" << true;
        QTest::addRow("error that is not JSON") << 6 << "NotJson" << false;
    }

    void unknownOutcome()
    {
        QFETCH(int, mode);
        QFETCH(QString, kind);
        QFETCH(bool, maybeApplied);
        // Needed by mode 0, where no answer comes and this limit is what ends the call.
        api->setHeaderTimeout(std::chrono::milliseconds(300));
        const QByteArray big = "{\"pad\":\"" + QByteArray(1000, 'x') + "\"}";
        // The route is set up once and the mode picks its behaviour. The replies are given with
        // always(), so a request that Qt sends again after a dropped connection meets the same
        // end.
        auto& route = server->on("POST", "/bookings");
        switch (mode) {
        case 0: route.always(FakeReply::never()); break;
        case 1: route.always(FakeReply::dropConnection()); break;
        case 2: server->stop(); break;
        // The body has 1010 bytes and the connection closes after 10. The status line has arrived
        // by then, and modes 3 and 4 differ in nothing else.
        case 3: route.always(FakeReply::raw(201, big, "application/json").closeAfter(10)); break;
        case 4: route.always(FakeReply::raw(500, big, "application/json").closeAfter(10)); break;
        case 5: route.always(FakeReply::raw(201, "<html/>")); break;
        case 6: route.always(FakeReply::raw(503, "<html/>")); break;
        }
        const Outcome o = outcomeOf(api->createBooking(obj(R"({"a":1})")));
        QVERIFY(o.failure);
        QCOMPARE(kindName(*o.failure), kind);
        QCOMPARE(o.maybeApplied, maybeApplied);
    }

    // The header limit starts once the body has gone out: a large upload over a slow link is not
    // cut off (and reported as failed after the server took it).
    void slowUploadIsNotTimedOut()
    {
        // 3 MB at about 1.3 MB/s (at least 2.4 s), then the rest, more than the socket buffers
        // hold, at full speed: the upload ends shortly before the server has read it all.
        server->setReadPace(64 * 1024, 50, 3 * 1024 * 1024);
        // Must stay below the 2.4 s that the slow part of the upload takes, or a limit counted
        // from the start of the request would pass too.
        api->setHeaderTimeout(std::chrono::milliseconds(1500));
        server->on("PATCH", "/workers/w1").always(FakeReply::json(obj(R"({"ok":true})")));
        const QJsonObject photos{{u"photos"_s, QJsonArray{u"data:image/jpeg;base64,"_s + QString(8 * 1024 * 1024, u'A')}}};
        QElapsedTimer clock;
        clock.start();
        // Stays at -1 if the server does not get the whole request, which the failure message
        // below then shows.
        qint64 received = -1;
        connect(server, &FakeServer::requestReceived, this, [&] { received = clock.elapsed(); });
        const Outcome o = outcomeOf(api->updateWorker(u"w1"_s, photos));
        QVERIFY2(o.value, qPrintable(u"%1 after %2 ms; the server had it at %3 ms"_s
                                         .arg(o.failure ? kindName(*o.failure) : u"refused"_s)
                                         .arg(clock.elapsed())
                                         .arg(received)));
        // A second request would mean that the upload was cut off and sent again, even if the call
        // succeeded in the end.
        QCOMPARE(server->count(), 1);
        QVERIFY(server->last().body.size() > 8 * 1024 * 1024);
        // The upload itself outlasted the limit, or this would prove nothing.
        QVERIFY(clock.elapsed() > 1500);
    }

    // An upload that stops moving still ends: no byte out for the header limit is a time-out, and
    // a partial body cannot have been acted on.
    void stalledUploadTimesOut()
    {
        // The server takes one byte a minute, so the upload stands still once the socket buffers
        // are full.
        server->setReadPace(1, 60000);
        api->setHeaderTimeout(std::chrono::milliseconds(300));
        server->on("POST", "/chats/p1/messages").always(FakeReply::json(obj("{}")));
        // The photo of 16 MiB has to be larger than those buffers. A small body would fit into
        // them and count as sent, and the call would then be waiting for headers, which is a
        // different case.
        const Outcome o = outcomeOf(
            api->sendMessage(u"p1"_s, QJsonObject{{u"photo"_s, QString(16 * 1024 * 1024, u'A')}}));
        QCOMPARE(o.failure, ApiFailure::Kind::Timeout);
        // The same kind of failure has the flag set in unknownOutcome(), where the whole request
        // had gone out before the time ran out.
        QVERIFY(!o.maybeApplied);
        QCOMPARE(server->count(), 0);
    }

    // A finished reply's facts → the failure it ends in ("" for none; "+applied" when the server
    // may have acted on it).
    void replyFailure_data()
    {
        // The rows fix the order of the checks as well as their results. A time-out is reported
        // before a size problem, and "+applied" depends on the status: present with 200 or no
        // status, absent with 302, 404 and 500. A body shorter than announced is a broken
        // connection (2 bytes received of 9), except when it was compressed: the announced length
        // then counts compressed bytes and cannot be compared with the unpacked ones.
        QTest::addColumn<int>("status"); // 0: none arrived
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<bool>("transportError");
        QTest::addColumn<qint64>("announced"); // -1: none
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<QString>("expected");
        QTest::addRow("success") << 200 << false << false << false << qint64(2) << false << "";
        QTest::addRow("refusal is an answer") << 409 << false << false << false << qint64(-1) << false << "";
        QTest::addRow("no status") << 0 << false << false << false << qint64(-1) << false << "Network+applied";
        QTest::addRow("timed out before status") << 0 << true << false << false << qint64(-1) << false
                                                 << "Timeout+applied";
        QTest::addRow("timed out after refusal") << 500 << true << false << false << qint64(-1) << false << "Timeout";
        QTest::addRow("time-out wins over size") << 200 << true << true << false << qint64(-1) << false
                                                 << "Timeout+applied";
        QTest::addRow("too large") << 200 << false << true << false << qint64(-1) << false << "TooLarge+applied";
        QTest::addRow("transport error") << 200 << false << false << true << qint64(-1) << false
                                         << "Network+applied";
        QTest::addRow("body shorter than announced") << 200 << false << false << false << qint64(9) << false
                                                     << "Network+applied";
        QTest::addRow("compressed body shorter") << 200 << false << false << false << qint64(9) << true << "";
        QTest::addRow("refusal shorter than announced") << 404 << false << false << false << qint64(9) << false
                                                        << "Network";
        QTest::addRow("redirect") << 302 << false << false << false << qint64(-1) << false << "Redirect";
    }

    // Fills in the facts by hand, so combinations that are hard to bring about over a socket can
    // be tested without one.
    void replyFailure()
    {
        QFETCH(int, status);
        QFETCH(bool, timedOut);
        QFETCH(bool, tooLarge);
        QFETCH(bool, transportError);
        QFETCH(qint64, announced);
        QFETCH(bool, compressed);
        QFETCH(QString, expected);
        ReplyFacts facts;
        facts.timedOut = timedOut;
        facts.tooLarge = tooLarge;
        // Fixed for all rows, so "+applied" here assumes a request that was fully sent;
        // stalledUploadTimesOut() covers the other case.
        facts.sentWhole = true;
        // The 0 in the table stands for no status, and the field is then left as it was built, so
        // the function sees a missing status and not the number 0. The -1 for the announced length
        // works the same way.
        if (status)
            facts.status = status;
        facts.transportError = transportError;
        if (announced >= 0)
            facts.announced = announced;
        facts.compressed = compressed;
        // Matches the announced 2 of the "success" row and falls short of the 9 in the shortened
        // ones.
        facts.received = 2;
        // The leading "::" is required: inside the class the plain name means this test slot,
        // which hides the free function. refusalCode() below needs it for the same reason.
        const std::optional<ApiFailure> failure = ::replyFailure(facts);
        QCOMPARE(failure ? kindName(failure->kind) + (failure->maybeApplied ? u"+applied"_s : QString()) : QString(),
                 expected);
    }

    // A code is taken only from an object whose "error" is text. A number, a list holding the same
    // word and null give no code and do not throw, so a refusal with an odd body still keeps its
    // status.
    void refusalCode()
    {
        QCOMPARE(::refusalCode(json(R"({"error":"slot_busy"})")), std::optional<QString>(u"slot_busy"_s));
        QVERIFY(!::refusalCode(json(R"({"error":7})")));
        QVERIFY(!::refusalCode(json(R"(["slot_busy"])")));
        QVERIFY(!::refusalCode(QJsonValue(QJsonValue::Null)));
    }

    // A missing code is written as "null", so the text keeps its two-part form.
    void errorText()
    {
        QCOMPARE(ApiError(409, QStringLiteral("slot_busy")).toString(), QStringLiteral("ApiError(409, slot_busy)"));
        QCOMPARE(ApiError(404, std::nullopt).toString(), QStringLiteral("ApiError(404, null)"));
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop that the network calls
// and timers need, without requiring a display. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestApi)
#include "test_api.moc"
