/*
 * Checks the scripted HTTP test server from the client's side, over loopback connections. A test
 * starts its own FakeServer, scripts routes with on(), sends requests, and compares what the
 * client saw with what the server recorded. Ordinary exchanges go through QNetworkAccessManager by
 * way of send(), finish() and fetch(). A raw QTcpSocket takes over where the exact bytes, the cuts
 * between them or the state of the connection matter. Waiting is mostly done with QSignalSpy,
 * qWait() and the QTRY macros, which keep the event loop running meanwhile.
 */
#include "support/fake_server.h"
#include "support/test_util.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using testutil::obj;

using Query = QList<QPair<QString, QString>>;
// Lets both types be used as data columns. The macro specializes a Qt template, so it stands
// outside the anonymous namespace and ahead of the data functions. The Query alias is needed here
// too: the comma inside the written-out type would split the macro's argument.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(Query)

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Returns while the request is still in flight, for tests that connect to the reply's signals or
// keep several requests open. The caller owns the reply and hands it to finish().
QNetworkReply* send(QNetworkAccessManager& nam, const QByteArray& method, const QUrl& url,
                    const QByteArray& body = {}, const Headers& headers = {})
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // sendCustomRequest() takes any verb with a body, so it also covers PATCH, DELETE with a body
    // and a GET that has one.
    if (method == "GET" && body.isEmpty())
        return nam.get(request);
    return nam.sendCustomRequest(request, method, body);
}

// What the client saw of one exchange.
struct Seen {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays invalid when no status line arrived, which tells a dropped or timed-out request from
    // one answered with an HTTP error.
    QVariant status;
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
};

// Waits for the end of the exchange, copies out what the tests compare, and deletes the reply, so
// the pointer must not be used afterwards. After 10 s it goes on with whatever the reply holds by
// then.
Seen finish(QNetworkReply* reply)
{
    // A reply that has already finished will not emit finished() again, and waiting for it would
    // cost the full 10 s.
    if (!reply->isFinished()) {
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
    }
    Seen seen;
    seen.error = reply->error();
    seen.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A cancelled reply may already be closed, and QIODevice warns when a closed device is read.
    if (reply->isOpen())
        seen.body = reply->readAll();
    seen.contentType = reply->rawHeader("Content-Type");
    seen.location = reply->rawHeader("Location");
    // Connections made on the reply end with it, so lambdas that capture a test's locals cannot be
    // called after that test.
    delete reply;
    return seen;
}

Seen fetch(QNetworkAccessManager& nam, const QByteArray& method, const QUrl& url,
           const QByteArray& body = {}, const Headers& headers = {})
{
    return finish(send(nam, method, url, body, headers));
}

// Takes a target that is already percent-encoded. Parsing it as encoded keeps sequences such as
// %2F and %2B as they are, where a decoded string would lose the difference between %2F and a
// slash.
QUrl encodedUrl(const FakeServer& server, const QByteArray& target)
{
    return QUrl::fromEncoded(server.baseUrl().toUtf8() + target, QUrl::StrictMode);
}

// Repeats a to z, so index 25 is z and index 26 is a again. A lost, repeated or shifted portion
// then shows up in a comparison, unless the shift is a multiple of 26.
QByteArray pattern(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        out[i] = char('a' + i % 26);
    return out;
}

// Reads from a raw client socket until `done` holds for what arrived so far.
template <typename Pred>
QByteArray readUntil(QTcpSocket& socket, Pred done)
{
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    // The predicate sees everything received so far, not just the newest bytes. Because the read
    // follows the wait, bytes that arrive together with a disconnect are still collected before
    // the predicate ends the loop. After 5 s the partial data is returned, so callers have to
    // check it.
    while (!done(data) && clock.elapsed() < 5000) {
        QTest::qWait(5);
        data += socket.readAll();
    }
    return data;
}

} // namespace

// Qt Test runs each slot as a test, and a slot ending in _data supplies the rows for the one named
// without that ending. Servers are local to the test functions, so request counts and connection
// numbers start afresh for every row.
class TestFakeServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queuedRepliesComeFirstThenAlwaysOrHandler();
    void unmatchedRequestsGetTheFallback();
    void recordsTargetUndecodedAndQueryDecoded_data();
    void recordsTargetUndecodedAndQueryDecoded();
    void recordsMethodHeadersAndBody_data();
    void recordsMethodHeadersAndBody();
    void sendsScriptedReplies_data();
    void sendsScriptedReplies();
    void redirectCarriesLocation();
    void headerDelayHoldsBackTheHeaders();
    void trickleDeliversTheBodyInSteps();
    void closeAfterCutsTheBodyShort();
    void dropFailsTheRequest();
    void heldRepliesWaitOnSeparateConnections();
    void sequentialRequestsReuseOneConnection();
    void parsesFragmentedBackToBackRequests();
    void rejectsMalformedRequests_data();
    void rejectsMalformedRequests();
    void stopRefusesLaterConnections();
    void destroyedMidReplyCleansUp_data();
    void destroyedMidReplyCleansUp();
    void neverAnswersButRecords();
    void lengthCanLieOrBeMissing();
    void pacedReadingSlowsTheUpload();
    void timeoutsCloseSlowAndIdleConnections_data();
    void timeoutsCloseSlowAndIdleConnections();
};

void TestFakeServer::queuedRepliesComeFirstThenAlwaysOrHandler()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;

    // The two queued replies are used up in order, one per request, and "always" answers from the
    // third request on.
    server.on("GET", "/items")
        .reply(FakeReply::json(201, obj(R"({"n":1})")))
        .reply(FakeReply::json(202, obj(R"({"n":2})")))
        .always(FakeReply::json(200, obj(R"({"n":0})")));
    QCOMPARE(fetch(nam, "GET", server.url(u"/items"_s)).status.toInt(), 201);
    QCOMPARE(fetch(nam, "GET", server.url(u"/items"_s)).status.toInt(), 202);
    QCOMPARE(fetch(nam, "GET", server.url(u"/items"_s)).body, QByteArray(R"({"n":0})"));
    // The query takes no part in matching: /items?x=1 still reaches the route for /items.
    QCOMPARE(fetch(nam, "GET", server.url(u"/items?x=1"_s)).body, QByteArray(R"({"n":0})"));

    // A handler replaces "always"; queued replies still go first. on() returns the same route.
    server.on("GET", "/items").handle([](const RecordedRequest& r) {
        return FakeReply::json(QJsonObject{{u"echo"_s, r.queryValue(u"q"_s)}});
    });
    server.on("GET", "/items").reply(FakeReply::empty(204));
    QCOMPARE(fetch(nam, "GET", server.url(u"/items?q=a"_s)).status.toInt(), 204);
    QCOMPARE(fetch(nam, "GET", server.url(u"/items?q=b"_s)).body, QByteArray(R"({"echo":"b"})"));

    // Same path, other method: no match.
    QCOMPARE(fetch(nam, "POST", server.url(u"/items"_s), "{}").status.toInt(), 404);
    // Four GETs before the handler was set, two after it and one POST make 7 requests. Six of them
    // are GETs to /items, with or without a query, and the unmatched POST counts only in the
    // total.
    QCOMPARE(server.count(), 7);
    QCOMPARE(server.requestsTo("GET", "/items").size(), 6);
}

void TestFakeServer::unmatchedRequestsGetTheFallback()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;

    server.on("GET", "/known").always(FakeReply::empty(200));
    // A route matches the whole path, not a prefix, so /known does not answer for /known/more.
    const Seen unknown = fetch(nam, "GET", server.url(u"/known/more"_s));
    QCOMPARE(unknown.status.toInt(), 404);
    QCOMPARE(unknown.body, QByteArray(R"({"error":"not_found"})"));
    QCOMPARE(server.last().rawPath, QByteArray("/known/more"));  // unmatched requests are recorded too

    server.setFallback(FakeReply::raw(503, "down", "text/plain"));
    QCOMPARE(fetch(nam, "DELETE", server.url(u"/x"_s)).status.toInt(), 503);
    // The fallback can be a fixed reply or a function of the request, and setting it again
    // replaces the earlier one.
    server.setFallback([](const RecordedRequest& r) { return FakeReply::raw(200, r.method, "text/plain"); });
    QCOMPARE(fetch(nam, "PUT", server.url(u"/y"_s), "1").body, QByteArray("PUT"));
    QCOMPARE(server.count(), 3);
}

void TestFakeServer::recordsTargetUndecodedAndQueryDecoded_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Query>("query");

    // The decoded path ends in "b/c", which looks like two segments. Only the raw path still shows
    // that the slash was part of a single one.
    QTest::addRow("encoded path") << QByteArray("/salons/%D0%B0%20b%2Fc") << QByteArray("/salons/%D0%B0%20b%2Fc")
                                  << QStringLiteral(u"/salons/а b/c") << Query{};
    // A literal plus stays a plus and is not read as a space, as form decoding would do. The pairs
    // are split before they are decoded, or %26 would break "amp" in two. "e=" and a bare "flag"
    // both compare equal to an empty value.
    QTest::addRow("plus, encoded plus, encoded ampersand")
        << QByteArray("/s?q=a+b&x=%2B1&amp=%26&e=&flag") << QByteArray("/s") << u"/s"_s
        << Query{{u"q"_s, u"a+b"_s}, {u"x"_s, u"+1"_s}, {u"amp"_s, u"&"_s}, {u"e"_s, {}}, {u"flag"_s, {}}};
    // Both values of k are kept, in the order sent. In the last pair the encoded equals sign
    // belongs to the value and does not act as a separator.
    QTest::addRow("repeated keys keep their order")
        << QByteArray("/s?k=2&k=1&%D0%B8%D0%BC%D1%8F=%D0%AF%20%3D") << QByteArray("/s") << u"/s"_s
        << Query{{u"k"_s, u"2"_s}, {u"k"_s, u"1"_s}, {QStringLiteral(u"имя"), QStringLiteral(u"Я =")}};
}

void TestFakeServer::recordsTargetUndecodedAndQueryDecoded()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, rawPath);
    QFETCH(QString, path);
    QFETCH(Query, query);

    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    // The route is registered under the undecoded path. A match gives 200, while a comparison with
    // the decoded path would end in the fallback's 404 for the encoded row.
    server.on("GET", rawPath).always(FakeReply::empty(200));

    QCOMPARE(fetch(nam, "GET", encodedUrl(server, target)).status.toInt(), 200);
    const RecordedRequest r = server.last();
    QCOMPARE(r.rawTarget, target);
    QCOMPARE(r.rawPath, rawPath);
    QCOMPARE(r.path, path);
    QCOMPARE(r.query, query);
    // Rows without a query have no first item to look up.
    if (!query.isEmpty()) {
        // With repeated keys the first value counts: for k=2 followed by k=1 this expects "2".
        QCOMPARE(r.queryValue(query.first().first), query.first().second);
        QVERIFY(r.hasQueryItem(query.first().first));
    }
    // An absent key gives a null string, not just an empty one.
    QVERIFY(r.queryValue(u"absent"_s).isNull());
}

void TestFakeServer::recordsMethodHeadersAndBody_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonValue>("json");

    // Undefined stands for a body that is not JSON, and a missing body counts as such.
    QTest::addRow("GET without body") << QByteArray("GET") << QByteArray() << QJsonValue(QJsonValue::Undefined);
    QTest::addRow("POST object") << QByteArray("POST") << QByteArray(R"({"name":"Аня","n":1})")
                                 << QJsonValue(QJsonObject{{u"name"_s, QStringLiteral(u"Аня")}, {u"n"_s, 1}});
    QTest::addRow("PUT array") << QByteArray("PUT") << QByteArray(R"([1,"x"])") << QJsonValue(QJsonArray{1, u"x"_s});
    QTest::addRow("PATCH bare number") << QByteArray("PATCH") << QByteArray("42") << QJsonValue(42);
    QTest::addRow("DELETE with body") << QByteArray("DELETE") << QByteArray(R"({"code":"1234"})")
                                      << QJsonValue(QJsonObject{{u"code"_s, u"1234"_s}});
    // A scalar is accepted at the top level, with blanks around it.
    QTest::addRow("bare string") << QByteArray("POST") << QByteArray(R"( "hi" )") << QJsonValue(u"hi"_s);
    // The literal null is valid JSON and must stay distinct from Undefined.
    QTest::addRow("null") << QByteArray("POST") << QByteArray("null") << QJsonValue(QJsonValue::Null);
    QTest::addRow("form text") << QByteArray("POST") << QByteArray("a=1&b=2") << QJsonValue(QJsonValue::Undefined);
    // Reading scalars by wrapping the body in brackets would turn this into the array [1,2]. It is
    // two values, so it has to come out as no JSON.
    QTest::addRow("two values") << QByteArray("POST") << QByteArray("1,2") << QJsonValue(QJsonValue::Undefined);
}

void TestFakeServer::recordsMethodHeadersAndBody()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(QJsonValue, json);

    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    // Created before the first request, so that both signals are counted.
    QSignalSpy received(&server, &FakeServer::requestReceived);

    // No route is scripted for /me. The fallback answers, and the test looks only at what was
    // recorded.
    fetch(nam, method, server.url(u"/me"_s), body,
          {{"Authorization", "Bearer T1"}, {"Content-Type", "application/json; charset=utf-8"}, {"X-Mixed-Case", "V"}});
    // The same request without the extra headers, to show below that nothing of the first
    // request's headers carries over into the next record.
    fetch(nam, method, server.url(u"/me"_s), body);
    QCOMPARE(received.count(), 2);

    const RecordedRequest first = server.requests().at(0);
    QCOMPARE(first.method, method);
    QCOMPARE(first.body, body);
    QCOMPARE(first.json, json);
    // The map holds header names in lower case, so a direct lookup must use lower case. header()
    // and hasHeader() accept any case.
    QCOMPARE(first.headers.value("authorization"), QByteArray("Bearer T1"));
    QCOMPARE(first.headers.value("x-mixed-case"), QByteArray("V"));
    QCOMPARE(first.header("Content-TYPE"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(first.hasHeader("AUTHORIZATION"));
    QVERIFY(!server.last().hasHeader("authorization"));
    QVERIFY(server.last().header("authorization").isEmpty());
}

void TestFakeServer::sendsScriptedReplies_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    // Expected for every reply built with json(), whatever kind of value it carries, unless a row
    // replaces the header.
    const QByteArray jsonType = "application/json; charset=utf-8";
    QTest::addRow("object 201") << FakeReply::json(201, obj(R"({"id":"b1"})")) << 201 << QByteArray(R"({"id":"b1"})") << jsonType;
    QTest::addRow("array") << FakeReply::json(QJsonArray{1, 2}) << 200 << QByteArray("[1,2]") << jsonType;
    QTest::addRow("bare number") << FakeReply::json(QJsonValue(7)) << 200 << QByteArray("7") << jsonType;
    QTest::addRow("bare string") << FakeReply::json(QJsonValue(QStringLiteral(u"ок"))) << 200
                                 << QByteArray("\"\xd0\xbe\xd0\xba\"") << jsonType;
    QTest::addRow("null") << FakeReply::json(QJsonValue(QJsonValue::Null)) << 200 << QByteArray("null") << jsonType;
    QTest::addRow("error key 422") << FakeReply::json(422, obj(R"({"error":"slot_taken"})")) << 422
                                   << QByteArray(R"({"error":"slot_taken"})") << jsonType;
    // Without an argument empty() means 204. Neither form of it sends a content type.
    QTest::addRow("empty 204") << FakeReply::empty() << 204 << QByteArray() << QByteArray();
    QTest::addRow("empty 200") << FakeReply::empty(200) << 200 << QByteArray() << QByteArray();
    // raw() without a type announces text/html.
    QTest::addRow("html 500") << FakeReply::raw(500, "<html><b>oops</b></html>") << 500
                              << QByteArray("<html><b>oops</b></html>") << QByteArray("text/html");
    // These bytes are not valid UTF-8: 0xff and 0xfe never occur in it, and 0xc3 lacks its second
    // byte. They must arrive unchanged, so a raw body cannot take a detour through QString.
    QTest::addRow("invalid utf-8") << FakeReply::raw(200, QByteArray("{\"a\":\"\xff\xfe\xc3(\"}"), "application/json") << 200
                                   << QByteArray("{\"a\":\"\xff\xfe\xc3(\"}") << QByteArray("application/json");
    // withHeader() replaces the type set by json() even though the name is written in another
    // case.
    QTest::addRow("content type replaced") << FakeReply::json(QJsonObject{}).withHeader("content-type", "text/plain") << 200
                                           << QByteArray("{}") << QByteArray("text/plain");
}

void TestFakeServer::sendsScriptedReplies()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    server.on("POST", "/r").always(reply);

    // Twice over one connection: the framing must leave it usable.
    for (int i = 0; i < 2; ++i) {
        const Seen seen = fetch(nam, "POST", server.url(u"/r"_s), "{}");
        QCOMPARE(seen.status.toInt(), status);
        QCOMPARE(seen.body, body);
        QCOMPARE(seen.contentType, contentType);
    }
    // If the announced length and the body disagreed, the client could not find the start of the
    // second answer on the same connection.
    QCOMPARE(server.connectionsAccepted(), 1);
}

void TestFakeServer::redirectCarriesLocation()
{
    FakeServer api;
    FakeServer other;
    QVERIFY(api.start());
    QVERIFY(other.start());
    QVERIFY(api.port() != other.port());
    QNetworkAccessManager nam;

    // The target is a full URL because the second server listens on another port.
    const QByteArray target = other.url(u"/landing?x=1"_s).toEncoded();
    api.on("GET", "/go").always(FakeReply::redirect(target));
    other.on("GET", "/landing").always(FakeReply::raw(200, "here", "text/plain"));

    QNetworkRequest manual(api.url(u"/go"_s));
    // Redirects are left to the caller here, so the 302 itself can be examined and the other
    // server must see no request.
    manual.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const Seen seen = finish(nam.get(manual));
    QCOMPARE(seen.status.toInt(), 302);
    QCOMPARE(seen.location, target);
    QCOMPARE(other.count(), 0);

    // Qt 6 follows redirects by default unless they lead from https to http, so the same route now
    // ends at the second server.
    const Seen followed = fetch(nam, "GET", api.url(u"/go"_s));
    QCOMPARE(followed.body, QByteArray("here"));
    QCOMPARE(other.count(), 1);
    QCOMPARE(other.last().queryValue(u"x"_s), u"1"_s);
}

void TestFakeServer::headerDelayHoldsBackTheHeaders()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    server.on("GET", "/slow").always(FakeReply::json(obj(R"({"ok":true})")).delayHeaders(300));

    // A client that gives up early times out, and the server lets the connection go.
    QNetworkRequest impatient(server.url(u"/slow"_s));
    // Well below the 300 ms for which the headers are held back, so the client gives up first.
    impatient.setTransferTimeout(50);
    const Seen timedOut = finish(nam.get(impatient));
    // Qt reports a transfer timeout as a cancelled operation. No status is set, because not even
    // the status line had been sent.
    QCOMPARE(timedOut.error, QNetworkReply::OperationCanceledError);
    QVERIFY(!timedOut.status.isValid());
    // Polled because the server learns of the client's disconnect only in a later turn of the
    // event loop.
    QTRY_COMPARE(server.openConnections(), 0);

    // A patient one gets the reply, not before the delay.
    QElapsedTimer clock;
    // Started before the request is sent, so the measured time includes the whole delay. Only a
    // lower bound is checked, which a slow machine cannot break.
    clock.start();
    QNetworkReply* reply = send(nam, "GET", server.url(u"/slow"_s));
    // Stays at -1 if the headers never arrive, and then fails the check below.
    qint64 headersAt = -1;
    connect(reply, &QNetworkReply::metaDataChanged, this, [&] { headersAt = clock.elapsed(); });
    const Seen seen = finish(reply);
    QCOMPARE(seen.error, QNetworkReply::NoError);
    QCOMPARE(seen.body, QByteArray(R"({"ok":true})"));
    QVERIFY2(headersAt >= 300, QByteArray::number(headersAt).constData());
}

void TestFakeServer::trickleDeliversTheBodyInSteps()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    const QByteArray body = pattern(500);
    server.on("GET", "/photo").always(FakeReply::raw(200, body, "image/jpeg").trickle(100, 30));

    QNetworkReply* reply = send(nam, "GET", server.url(u"/photo"_s));
    QSignalSpy steps(reply, &QNetworkReply::readyRead);
    // Taken at the moment the headers arrive. A value below the body's 500 bytes shows that the
    // headers did not wait for the whole body, and -1 means that the signal never came.
    qint64 availableAtHeaders = -1;
    connect(reply, &QNetworkReply::metaDataChanged, this, [&] { availableAtHeaders = reply->bytesAvailable(); });
    const Seen seen = finish(reply);
    QCOMPARE(seen.error, QNetworkReply::NoError);
    QCOMPARE(seen.body, body);
    QVERIFY(availableAtHeaders >= 0 && availableAtHeaders < body.size());
    // Two signals are enough: the network stack may merge several small writes into one, so the
    // exact number of steps cannot be relied on.
    QVERIFY2(steps.count() >= 2, QByteArray::number(steps.count()).constData());
}

void TestFakeServer::closeAfterCutsTheBodyShort()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    const QByteArray body = pattern(1000);
    server.on("GET", "/cut").always(FakeReply::raw(200, body, "text/plain").closeAfter(300));

    QNetworkReply* reply = send(nam, "GET", server.url(u"/cut"_s));
    QByteArray received;
    // Collects the bytes as they come. What is still unread at the end is returned by finish() and
    // appended after them, so the two parts keep their order.
    connect(reply, &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });
    const Seen seen = finish(reply);
    received += seen.body;
    // The length still announces more than the 300 bytes sent, so the client sees the close as an
    // error. The status is 200 all the same, because the headers had arrived before the cut.
    QCOMPARE(seen.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(seen.status.toInt(), 200);
    QCOMPARE(received, body.left(300));
    QCOMPARE(server.count(), 1);
    QTRY_COMPARE(server.openConnections(), 0);
}

void TestFakeServer::dropFailsTheRequest()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    server.on("POST", "/gone").always(FakeReply::dropConnection());

    const Seen seen = fetch(nam, "POST", server.url(u"/gone"_s), R"({"a":1})");
    QCOMPARE(seen.error, QNetworkReply::RemoteHostClosedError);
    QVERIFY(!seen.status.isValid());
    // At least one, not exactly one: QNetworkAccessManager may send a request again by itself when
    // the connection closes before any part of a reply.
    QVERIFY(server.count() >= 1);
    QCOMPARE(server.last().body, QByteArray(R"({"a":1})"));
}

void TestFakeServer::heldRepliesWaitOnSeparateConnections()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    // Each answer repeats the number from its request, so answers that went to the wrong request
    // would be noticed.
    server.on("POST", "/pass").handle([](const RecordedRequest& r) {
        return FakeReply::json(QJsonObject{{u"n"_s, r.json[u"n"_s]}}).held();
    });

    QList<QNetworkReply*> replies;
    // The requests are sent without waiting for replies. The client needs a further connection for
    // each, as the ones before are still unanswered.
    for (int n = 1; n <= 3; ++n)
        replies.append(send(nam, "POST", server.url(u"/pass"_s), QByteArray(R"({"n":)") + QByteArray::number(n) + '}'));
    QVERIFY(server.waitForRequests(3));
    QCOMPARE(server.heldCount(), 3);
    QCOMPARE(server.openConnections(), 3);
    // The set drops duplicates, so a size of 3 means three different connections.
    QSet<int> connections;
    for (const RecordedRequest& r : server.requests())
        connections.insert(r.connection);
    QCOMPARE(connections.size(), 3);

    // Gives an answer sent too early time to reach the client before the check.
    QTest::qWait(50);
    for (QNetworkReply* reply : replies)
        QVERIFY(!reply->isFinished());

    // One call releases all three, and the held count is already 0 when it returns.
    server.releaseHeld();
    QCOMPARE(server.heldCount(), 0);
    for (int i = 0; i < 3; ++i) {
        const Seen seen = finish(replies[i]);
        QCOMPARE(seen.error, QNetworkReply::NoError);
        QCOMPARE(seen.body, QByteArray(R"({"n":)") + QByteArray::number(i + 1) + '}');
    }
}

void TestFakeServer::sequentialRequestsReuseOneConnection()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    server.on("GET", "/state").always(FakeReply::json(QJsonObject{}));

    for (int i = 0; i < 3; ++i)
        QCOMPARE(fetch(nam, "GET", server.url(u"/state"_s)).error, QNetworkReply::NoError);
    QCOMPARE(server.connectionsAccepted(), 1);
    QCOMPARE(server.openConnections(), 1);

    // A client asking to close gets its answer, then a new connection serves the next request.
    QCOMPARE(fetch(nam, "GET", server.url(u"/state"_s), {}, {{"Connection", "close"}}).error, QNetworkReply::NoError);
    // Connection numbers start at 1. The first four requests share connection 1, the last of them
    // asks to close it, and this fifth one arrives on connection 2.
    QCOMPARE(fetch(nam, "GET", server.url(u"/state"_s)).error, QNetworkReply::NoError);
    QCOMPARE(server.last().connection, 2);
    QCOMPARE(server.connectionsAccepted(), 2);
}

void TestFakeServer::parsesFragmentedBackToBackRequests()
{
    FakeServer server;
    QVERIFY(server.start());
    // The first answer is held while the second one is ready at once, which puts the order of
    // answers on one connection to the test.
    server.on("POST", "/a").reply(FakeReply::json(201, obj(R"({"a":1})")).held());
    server.on("GET", "/b").reply(FakeReply::raw(200, "bee", "text/plain"));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    // Cuts fall inside the request line, a header name, a CRLF pair, the body and the second request line.
    const QList<QByteArray> pieces = {
        "PO", "ST /a HTTP/1.1\r\nHost: x\r\nCont", "ent-Length: 5\r", "\n\r\n", "hel",
        "loGET /b?x=1 HT", "TP/1.1\r\nHost: x\r\n\r\n",
    };
    // Flushing and a short wait after each piece let the server read it on its own. "hel" and the
    // "lo" at the start of the sixth piece fill the 5 announced bytes, and "GET /b" right behind
    // them already belongs to the next request.
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        socket.flush();
        QTest::qWait(5);
    }
    QVERIFY(server.waitForRequests(2));
    const QList<RecordedRequest> requests = server.requests();
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].body, QByteArray("hello"));
    QCOMPARE(requests[1].rawTarget, QByteArray("/b?x=1"));
    // Nothing of the first body may spill over into the second request.
    QVERIFY(requests[1].body.isEmpty());
    QCOMPARE(requests[0].connection, requests[1].connection);

    // The second answer waits behind the held first one.
    QCOMPARE(server.heldCount(), 1);
    QTest::qWait(30);
    // Nothing has been sent at all, although the answer to /b has been ready all along: HTTP/1.1
    // answers on one connection must go out in the order of their requests.
    QCOMPARE(socket.bytesAvailable(), 0);

    server.releaseHeld();
    // "bee" ends the second answer, so both are complete once it has arrived.
    const QByteArray data = readUntil(socket, [](const QByteArray& d) { return d.endsWith("bee"); });
    const QByteArray first = "HTTP/1.1 201 Created\r\nContent-Type: application/json; charset=utf-8\r\n"
                             "Content-Length: 7\r\nConnection: keep-alive\r\n\r\n{\"a\":1}";
    const QByteArray second = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                              "Content-Length: 3\r\nConnection: keep-alive\r\n\r\nbee";
    // Compared byte for byte, so the order and spelling of the headers are fixed here too. The
    // lengths are 7 for {"a":1} and 3 for bee.
    QCOMPARE(data, first + second);
}

void TestFakeServer::rejectsMalformedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    // Chunked bodies are valid in HTTP/1.1, but this server refuses them and takes only bodies
    // with a Content-Length.
    QTest::addRow("chunked body") << QByteArray("POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    // A parser that stops at the first character that is no digit would read 5 here and accept the
    // request.
    QTest::addRow("bad content length") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 5x\r\n\r\nhello");
    QTest::addRow("negative content length") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n");
    QTest::addRow("no version") << QByteArray("GET /a\r\n\r\n");
    QTest::addRow("header without colon") << QByteArray("GET /a HTTP/1.1\r\nHost x\r\n\r\n");
}

void TestFakeServer::rejectsMalformedRequests()
{
    QFETCH(QByteArray, request);
    FakeServer server;
    QVERIFY(server.start());
    // Both routes exist, so a request accepted by mistake would get 200 and could not pass for a
    // rejected one.
    server.on("POST", "/a").always(FakeReply::empty(200));
    server.on("GET", "/a").always(FakeReply::empty(200));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(request);
    // The predicate ignores the data and waits for the server to close the connection, which must
    // follow the 400.
    const QByteArray data = readUntil(socket, [&](const QByteArray&) { return socket.state() == QAbstractSocket::UnconnectedState; });
    QVERIFY2(data.startsWith("HTTP/1.1 400 Bad Request\r\n"), data.constData());
    QVERIFY(data.contains("Connection: close\r\n"));
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    // A rejected request is not recorded.
    QCOMPARE(server.count(), 0);
}

void TestFakeServer::stopRefusesLaterConnections()
{
    FakeServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    server.on("GET", "/ping").always(FakeReply::empty(200));
    server.on("GET", "/wait").always(FakeReply::empty(200).held());
    // Kept for the comparison after the restart below.
    const quint16 port = server.port();

    QCOMPARE(fetch(nam, "GET", server.url(u"/ping"_s)).error, QNetworkReply::NoError);
    QNetworkReply* inFlight = send(nam, "GET", server.url(u"/wait"_s));
    // Counts from the server's start: the finished /ping and the held /wait. It makes sure that
    // /wait has arrived before the server stops.
    QVERIFY(server.waitForRequests(2));

    server.stop();
    QVERIFY(!server.isListening());
    QCOMPARE(server.openConnections(), 0);
    QCOMPARE(server.heldCount(), 0);
    // Which error the client reports is left open, since it may try again by itself and then be
    // refused.
    QVERIFY(finish(inFlight).error != QNetworkReply::NoError);
    QCOMPARE(fetch(nam, "GET", server.url(u"/ping"_s)).error, QNetworkReply::ConnectionRefusedError);
    // Records survive stop(), and the refused request adds none.
    QCOMPARE(server.count(), 2);

    // Back on the same port.
    QVERIFY(server.start());
    QCOMPARE(server.port(), port);
    // The route set before stop() still answers after the restart.
    QCOMPARE(fetch(nam, "GET", server.url(u"/ping"_s)).error, QNetworkReply::NoError);
}

void TestFakeServer::destroyedMidReplyCleansUp_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("waitForBody");
    // The rows destroy the server in three states: with a held reply, with the header delay still
    // running, and in the middle of a body.
    QTest::addRow("held") << FakeReply::empty(200).held() << false;
    QTest::addRow("delayed") << FakeReply::empty(200).delayHeaders(10000) << false;
    QTest::addRow("trickling") << FakeReply::raw(200, pattern(1000), "text/plain").trickle(10, 20) << true;
}

void TestFakeServer::destroyedMidReplyCleansUp()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, waitForBody);

    QNetworkAccessManager nam;
    // On the heap, so that the test can destroy the server while the client's reply is still open.
    auto server = std::make_unique<FakeServer>();
    QVERIFY(server->start());
    server->on("GET", "/x").always(reply);
    QNetworkReply* pending = send(nam, "GET", server->url(u"/x"_s));
    QVERIFY(server->waitForRequests(1));
    // The trickling row goes on only once part of the body has reached the client. In the other
    // rows no body ever comes, so waiting for one would run into the timeout.
    if (waitForBody)
        QVERIFY(QSignalSpy(pending, &QNetworkReply::readyRead).wait(5000));

    server.reset();
    const Seen seen = finish(pending);
    // The client must see a failure, not a reply that looks complete.
    QVERIFY(seen.error != QNetworkReply::NoError);
    QTest::qWait(50);  // a stray timer or socket callback would fire here
}


void TestFakeServer::neverAnswersButRecords()
{
    FakeServer server;
    QVERIFY(server.start());
    int handled = 0;
    server.on("POST", "/bookings").handle([&](const RecordedRequest&) {
        ++handled;
        return FakeReply::never();
    });
    // A raw socket shows directly that no byte arrives and that the connection stays open, without
    // a client library's own retries or timeouts in between.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("POST /bookings HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
    QVERIFY(server.waitForRequests(1));
    QCOMPARE(handled, 1);
    QCOMPARE(server.last().body, QByteArray("{}"));
    QTest::qWait(300);
    QVERIFY(socket.readAll().isEmpty());
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // An answer that never comes is not counted as held, so releaseHeld() must not set it free
    // either.
    QCOMPARE(server.heldCount(), 0);
    server.releaseHeld();
    QTest::qWait(50);
    QVERIFY(socket.readAll().isEmpty());
}

void TestFakeServer::lengthCanLieOrBeMissing()
{
    FakeServer server;
    QVERIFY(server.start());
    // Announces 1000 bytes but sends 3 and leaves the connection open, so the client would go on
    // waiting for the other 997.
    server.on("GET", "/lie").always(FakeReply::raw(200, "abc", "text/plain").announcing(1000));
    // Without a length only the close marks the end of the body, which is why the answer has to
    // say "Connection: close".
    server.on("GET", "/none").always(FakeReply::raw(200, "abcdef", "text/plain").withoutLength());
    // Runs one GET on a socket of its own and returns all the bytes received, followed by "<open>"
    // if the connection is still up at the end. Content and connection state can then be checked
    // in one string. A failed connect gives an empty result, which fails the checks below.
    const auto exchange = [&](const QByteArray& path, const std::function<bool(const QByteArray&)>& done) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        if (!socket.waitForConnected(5000))
            return QByteArray();
        socket.write("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray got = readUntil(socket, done);
        // Leaves time for the server's close, or for bytes beyond the expected ones, before the
        // state is judged.
        QTest::qWait(50);
        got += socket.readAll();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            got += "<open>";
        return got;
    };
    const QByteArray lie = exchange("/lie", [](const QByteArray& d) { return d.endsWith("abc"); });
    QVERIFY2(lie.contains("Content-Length: 1000\r\n"), lie.constData());
    QVERIFY(lie.endsWith("\r\n\r\nabc<open>"));
    const QByteArray none = exchange("/none", [](const QByteArray& d) { return d.endsWith("abcdef"); });
    QVERIFY2(!none.contains("Content-Length"), none.constData());
    QVERIFY(none.contains("Connection: close\r\n"));
    // The missing "<open>" mark is what proves the close.
    QVERIFY2(none.endsWith("\r\n\r\nabcdef"), none.constData()); // and closed
}

void TestFakeServer::pacedReadingSlowsTheUpload()
{
    FakeServer server;
    QVERIFY(server.start());
    // The 8 MiB body is 32 portions of 256 KiB. At one every 50 ms, reading it takes about 1.6 s,
    // so after the 300 ms wait below only a small part has been read.
    server.setReadPace(256 * 1024, 50); // about 5 MB/s
    server.on("POST", "/upload").always(FakeReply::json(QJsonObject()));
    QNetworkAccessManager nam;
    const QByteArray body = pattern(8 * 1024 * 1024);
    QNetworkReply* reply = send(nam, "POST", server.url(u"/upload"_s), body);
    QTest::qWait(300);
    // A request is recorded only once its body is complete, so the count stays 0 during the
    // upload.
    QCOMPARE(server.count(), 0); // still reading
    const Seen seen = finish(reply);
    QCOMPARE(seen.error, QNetworkReply::NoError);
    QCOMPARE(server.count(), 1);
    // Reading in portions must neither lose nor reorder any bytes.
    QCOMPARE(server.last().body, body);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// because the Q_OBJECT class is declared in a .cpp file. The two test functions defined further
// down still run, as moc needs only their declarations in the class.
QTEST_GUILESS_MAIN(TestFakeServer)
#include "test_fake_server.moc"

// With timeouts set, a connection whose headers drip in, or that sends nothing, is closed; one
// that asks in time is answered, and a held answer is never cut by them.
void TestFakeServer::timeoutsCloseSlowAndIdleConnections_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces"); // written 100 ms apart
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("answered");
    QTest::addRow("nothing sent") << QList<QByteArray>{} << false << false;
    // Eight pieces 100 ms apart put the closing blank line at 700 ms, past both timeouts. Each gap
    // is shorter than either of them, so a timeout that started over with every piece would never
    // close this connection.
    QTest::addRow("headers dripping") << QList<QByteArray>{"GET /a", " HTTP/1.1\r\n", "Host: x\r\n", "X-A: 1\r\n", "X-B: 2\r\n",
                                                           "X-C: 3\r\n", "X-D: 4\r\n", "\r\n"}
                                      << false << false;
    QTest::addRow("a request in time") << QList<QByteArray>{"GET /a HTTP/1.1\r\nHost: x\r\n\r\n"} << false << true;
    // The request is the same as in the row above. Only the held answer differs, and it must
    // outlast both timeouts.
    QTest::addRow("a held answer") << QList<QByteArray>{"GET /a HTTP/1.1\r\nHost: x\r\n\r\n"} << true << true;
}

void TestFakeServer::timeoutsCloseSlowAndIdleConnections()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, held);
    QFETCH(bool, answered);
    FakeServer server;
    QVERIFY(server.start());
    server.setTimeouts(300, 400);
    const FakeReply reply = FakeReply::raw(200, "ok", "text/plain");
    server.on("GET", "/a").always(held ? reply.held() : reply);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    QByteArray got;
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        socket.flush();
        QTest::qWait(100);
        // An answer may arrive while pieces are still being written, so everything read is
        // gathered in one buffer.
        got += socket.readAll();
    }
    if (held) {
        // 800 ms is twice the longer timeout. The connection must still be up before the answer is
        // released.
        QTest::qWait(800); // well past both timeouts
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        server.releaseHeld();
    }
    // The macro evaluates its condition again and again. Each pass appends only what is new, so no
    // bytes are lost between polls. It ends with the answer or with the close, whichever comes
    // first.
    QTRY_VERIFY_WITH_TIMEOUT((got += socket.readAll()).contains("ok") || socket.state() == QAbstractSocket::UnconnectedState,
                             3000);
    // Rows that expect no answer only require that no 200 came.
    QCOMPARE(got.startsWith("HTTP/1.1 200"), answered);
    // Kept alive after an answer, the connection then closes once idle.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 3000);
    // The server must have let go of the connection on its side too, which it may notice slightly
    // later than the client.
    QTRY_COMPARE(server.openConnections(), 0);
}
