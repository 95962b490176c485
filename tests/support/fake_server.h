#pragma once

// A scriptable HTTP/1.1 server for tests. It listens on 127.0.0.1 only, on a random port,
// and runs on the event loop of the thread that owns it (no threads of its own).
//
//     FakeServer server;
//     QVERIFY(server.start());
//     server.on("GET", "/state").reply(FakeReply::json(QJsonObject{{"ok", true}}));
//     ... point the client at server.baseUrl() and run it ...
//     QCOMPARE(server.last().header("authorization"), "Bearer t");
//
// Notes for test authors:
// - A request is recorded, its reply chosen and requestReceived emitted as soon as the request is
//   complete, before the reply goes out; each connection answers its requests in order.
// - Qt resends a request once or twice when a connection closes before any byte of the reply
//   arrived, so a single queued dropConnection() may be followed by a retry that takes the
//   next reply. Use always(FakeReply::dropConnection()) for a request that must fail.
// - stop() closes the port; start() afterwards listens on the same port again, so a client
//   can go "offline" and come back with an unchanged base URL.
// - setReadPace() makes the server read request bytes slowly, as over a slow link: the client's
//   upload then takes as long as the pace allows.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;

struct RecordedRequest {
    QByteArray method;                     // "GET", "PATCH", ...
    QByteArray rawTarget;                  // path + optional "?" + query, exactly as sent
    QByteArray rawPath;                    // the path part, undecoded
    QString path;                          // the path percent-decoded
    QList<QPair<QString, QString>> query;  // percent-decoded ("+" stays "+"), in order
    QMap<QByteArray, QByteArray> headers;  // names lower-cased; repeated headers joined with ", "
    QByteArray body;                       // raw body bytes
    QJsonValue json;                       // the body as JSON (any value); Undefined when empty or not JSON
    int connection = 0;                    // 1-based number of the connection it arrived on

    QByteArray header(const QByteArray& name) const;  // case-insensitive; empty when absent
    bool hasHeader(const QByteArray& name) const;
    QString queryValue(const QString& key) const;     // first value; null when absent
    bool hasQueryItem(const QString& key) const;
};

struct FakeReply {
    int status = 200;
    // Extra headers. The server writes Content-Length (the full body length; none for 204 and 304,
    // which never carry a body) and Connection itself.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    int headerDelayMs = 0;             // wait this long before sending anything
    int trickleChunk = 0;              // > 0: send the body in chunks of this many bytes...
    int trickleIntervalMs = 0;         // ...one chunk every this many ms (headers go out at once)
    qint64 closeAfterBodyBytes = -1;   // >= 0: full Content-Length, this many body bytes, then close
    bool drop = false;                 // close the connection without answering
    bool hold = false;                 // keep the reply back until FakeServer::releaseHeld()
    bool silent = false;               // never answer; the connection stays open until the client goes
    std::optional<qint64> announcedLength; // a Content-Length other than the body's (a lie)
    bool unannounced = false;          // no Content-Length: the body ends when the connection closes

    // content-type application/json; charset=utf-8; any value incl. bare scalars and null
    static FakeReply json(int status, const QJsonValue& value);
    static FakeReply json(const QJsonValue& value) { return json(200, value); }
    // An empty contentType sends no Content-Type header.
    static FakeReply raw(int status, const QByteArray& body, const QByteArray& contentType = "text/html");
    static FakeReply empty(int status = 204);
    static FakeReply redirect(const QByteArray& location, int status = 302);
    static FakeReply dropConnection();
    // The request is recorded (and a handler may act on it), but no answer ever comes.
    static FakeReply never();

    FakeReply delayHeaders(int ms) const;
    FakeReply trickle(int chunk, int intervalMs) const;
    FakeReply closeAfter(qint64 bodyBytes) const;
    FakeReply held() const;
    FakeReply announcing(qint64 length) const;
    FakeReply withoutLength() const;
    // Replaces a header of the same name (case-insensitive); append to `headers` to repeat one.
    FakeReply withHeader(QByteArray name, QByteArray value) const;
};

class FakeServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    class Route {
    public:
        Route& reply(const FakeReply& r);  // queue: each matching request takes the next queued reply
        Route& always(const FakeReply& r); // used whenever the queue is empty (replaces a handler)
        Route& handle(Handler h);          // computes the reply when the queue is empty (replaces always)
        int pending() const { return int(m_queue.size()); }

    private:
        friend class FakeServer;
        std::optional<FakeReply> next(const RecordedRequest& request);

        QByteArray m_method;
        QByteArray m_rawPath;
        QList<FakeReply> m_queue;
        std::optional<FakeReply> m_always;
        Handler m_handler;
    };

    explicit FakeServer(QObject* parent = nullptr);
    ~FakeServer() override;

    bool start();  // listens on 127.0.0.1 (random port first, the same port after stop())
    void stop();   // stops listening and closes every connection
    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const;  // "http://127.0.0.1:<port>"
    QUrl url(const QString& path = {}) const;  // path may carry an encoded "?query"

    // Matched against the undecoded path without the query, exactly; the same pair gives the same route.
    Route& on(const QByteArray& method, const QByteArray& rawPath);
    void setFallback(const FakeReply& r);  // unmatched requests; default 404 {"error":"not_found"}
    void setFallback(Handler h);
    // Requests whose header block and body together pass `bytes` get 413 and their connection
    // closes, before the body is read; 0 (the default) sets no limit beyond the 1 MB header cap.
    void setRequestLimit(qint64 bytes) { m_requestLimit = bytes; }
    // Connections accepted from now on close when a request's header block has not all come
    // within `headerMs` of its first byte, or when nothing comes for `idleMs` while no request is
    // being answered (between requests, or in the middle of a body). 0: no timeouts (the default).
    void setTimeouts(int headerMs, int idleMs)
    {
        m_headerTimeoutMs = headerMs;
        m_idleTimeoutMs = idleMs;
    }

    QList<RecordedRequest> requests() const;  // every request, in arrival order
    const RecordedRequest& last() const;      // valid until the next request; an empty record when none
    int count() const;
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& rawPath) const;
    void clearRequests();
    bool waitForRequests(int n, int timeoutMs = 5000);  // runs the event loop until count() >= n

    int heldCount() const;
    void releaseHeld();  // starts every held reply, in the order they were held
    int openConnections() const;
    int connectionsAccepted() const;  // since construction

    // Connections accepted from now on read at most `bytes` of requests every `intervalMs`
    // (and hold no more than that unread), so the client's socket buffers fill and its upload
    // advances at that pace; after `slowBytes` (all when negative) they read at once again.
    // 0 bytes: no pace.
    void setReadPace(int bytes, int intervalMs, qint64 slowBytes = -1);

Q_SIGNALS:
    void requestReceived();

private:
    struct Connection;

    void acceptConnections();
    void readFrom(int id);
    void readPaced(int id);
    bool parseOne(Connection& c, int& failed);
    FakeReply replyFor(const RecordedRequest& request);
    void pump(int id);
    void deliver(int id);
    void sendHead(int id);
    void sendChunk(int id);
    void finishReply(int id);
    void closeConnection(int id);
    void forget(int id);
    void dropAll();
    void armGuard(int id);
    Connection* find(int id) const;

    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    int m_accepted = 0;
    std::map<int, std::unique_ptr<Connection>> m_connections;
    std::vector<std::unique_ptr<Route>> m_routes;
    FakeReply m_fallback;
    qint64 m_requestLimit = 0;
    int m_headerTimeoutMs = 0;
    int m_idleTimeoutMs = 0;
    Handler m_fallbackHandler;
    QList<RecordedRequest> m_requests;
    QList<int> m_held;
    int m_paceBytes = 0;
    int m_paceIntervalMs = 0;
    qint64 m_paceSlowBytes = -1;
};
