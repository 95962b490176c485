/*
 * Serves scripted HTTP/1.x answers on the loopback address and records what clients send. Bytes
 * from a socket go through readFrom() to parseOne(), which stores each complete request;
 * replyFor() then picks an answer from the routes or the fallback, and it joins the connection's
 * queue. pump() takes one queued answer at a time through deliver(), sendHead() and, for a slow
 * body, sendChunk(), until finishReply() moves on or closes. Everything runs on the event loop,
 * and callbacks name a connection by id and look it up again, since handlers and slots may close
 * it in between.
 */
#include "support/fake_server.h"

#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <utility>

namespace {

// 1,048,576 bytes for a header block with its closing blank line; a smaller request limit lowers
// this cap.
constexpr qsizetype kMaxHeaderBytes = 1 << 20;

// Unlisted codes still get a phrase, so a test may use any status number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
    }
}

// Any JSON value, a bare scalar too; Undefined for an empty body or one that is not JSON.
QJsonValue parseJsonBody(const QByteArray& body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError)
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    // A bare scalar is parsed as the only element of an array: 5 becomes [5] and gives 5. The size
    // check turns away a body such as 1,2, which would pass as [1,2].
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray serializeJson(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar is written inside an array and the two brackets are cut off: [true] gives true.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Looks for one entry in a comma-separated header value, ignoring case and spaces around it. The
// token itself must be passed in lower case.
bool hasToken(const QByteArray& headerValue, const QByteArray& token)
{
    const QList<QByteArray> parts = headerValue.split(',');
    return std::any_of(parts.begin(), parts.end(), [&](const QByteArray& part) {
        return part.trimmed().toLower() == token;
    });
}

// HTTP allows no body with 1xx, 204 and 304; sendHead() then leaves out both the body and its
// Content-Length.
bool bodyAllowed(int status)
{
    return !(status < 200 || status == 204 || status == 304);
}

} // namespace

// ---- RecordedRequest --------------------------------------------------------------------------

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    // parseOne() stores names in lower case, so lowering the asked name makes the lookup ignore
    // case.
    return headers.value(name.toLower());
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    return headers.contains(name.toLower());
}

// The first of several equal keys wins. A missing key and a key without a value both read as
// empty; hasQueryItem() tells them apart.
QString RecordedRequest::queryValue(const QString& key) const
{
    for (const auto& item : query) {
        if (item.first == key)
            return item.second;
    }
    return {};
}

bool RecordedRequest::hasQueryItem(const QString& key) const
{
    return std::any_of(query.begin(), query.end(), [&](const auto& item) { return item.first == key; });
}

// ---- FakeReply ---------------------------------------------------------------------------------

FakeReply FakeReply::json(int status, const QJsonValue& value)
{
    FakeReply r;
    r.status = status;
    r.headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    r.body = serializeJson(value);
    return r;
}

// An empty content type leaves the header out altogether.
FakeReply FakeReply::raw(int status, const QByteArray& body, const QByteArray& contentType)
{
    FakeReply r;
    r.status = status;
    if (!contentType.isEmpty())
        r.headers.append({QByteArray("Content-Type"), contentType});
    r.body = body;
    return r;
}

FakeReply FakeReply::empty(int status)
{
    FakeReply r;
    r.status = status;
    return r;
}

FakeReply FakeReply::redirect(const QByteArray& location, int status)
{
    FakeReply r;
    r.status = status;
    r.headers.append({QByteArray("Location"), location});
    return r;
}

FakeReply FakeReply::dropConnection()
{
    // The connection closes where the status line would have gone out, after any header delay, so
    // the client gets no byte of an answer.
    FakeReply r;
    r.drop = true;
    return r;
}

FakeReply FakeReply::never()
{
    // pump() leaves the connection busy on this reply, so later requests on it are recorded but
    // not answered.
    FakeReply r;
    r.silent = true;
    return r;
}

FakeReply FakeReply::announcing(qint64 length) const
{
    // Like the other modifiers, works on a copy, so calls can be chained and a shared reply stays
    // as it was. Only the announced number changes: a 5-byte body announced as 10 still sends 5
    // bytes.
    FakeReply r = *this;
    r.announcedLength = length;
    return r;
}

FakeReply FakeReply::withoutLength() const
{
    // Without a length the client can see the end of the body only by the connection closing, so
    // this also ends keep-alive.
    FakeReply r = *this;
    r.unannounced = true;
    return r;
}

FakeReply FakeReply::delayHeaders(int ms) const
{
    FakeReply r = *this;
    r.headerDelayMs = ms;
    return r;
}

FakeReply FakeReply::trickle(int chunk, int intervalMs) const
{
    // The wait comes before each piece, the first included, so the headers arrive one interval
    // ahead of any body.
    FakeReply r = *this;
    r.trickleChunk = chunk;
    r.trickleIntervalMs = intervalMs;
    return r;
}

FakeReply FakeReply::closeAfter(qint64 bodyBytes) const
{
    // Zero counts as a limit too: the headers go out and the connection closes with no body. A
    // value beyond the body's size sends all of it and then closes.
    FakeReply r = *this;
    r.closeAfterBodyBytes = bodyBytes;
    return r;
}

FakeReply FakeReply::held() const
{
    // The reply waits in pump() until releaseHeld(); a header delay starts only after that.
    FakeReply r = *this;
    r.hold = true;
    return r;
}

FakeReply FakeReply::withHeader(QByteArray name, QByteArray value) const
{
    FakeReply r = *this;
    // Replaces an earlier header of the same name in any case, so setting Content-Type on a json()
    // reply leaves one, not two. Content-Length and Connection set here are not sent, since
    // sendHead() writes its own.
    const QByteArray lower = name.toLower();
    r.headers.removeIf([&](const auto& h) { return h.first.toLower() == lower; });
    r.headers.append({std::move(name), std::move(value)});
    return r;
}

// ---- Route -------------------------------------------------------------------------------------

FakeServer::Route& FakeServer::Route::reply(const FakeReply& r)
{
    // Queued replies are used once each, in the order added, before the route's standing answer.
    m_queue.append(r);
    return *this;
}

// The standing reply and the handler replace each other, so whichever was set last applies.
// Replies already queued stay and are used up first.
FakeServer::Route& FakeServer::Route::always(const FakeReply& r)
{
    m_always = r;
    m_handler = nullptr;
    return *this;
}

FakeServer::Route& FakeServer::Route::handle(Handler h)
{
    m_handler = std::move(h);
    m_always.reset();
    return *this;
}

// Gives nothing when the queue is empty and no standing answer is set; replyFor() then turns to
// the fallback.
std::optional<FakeReply> FakeServer::Route::next(const RecordedRequest& request)
{
    if (!m_queue.isEmpty())
        return m_queue.takeFirst();
    if (m_handler) {
        const Handler handler = m_handler;  // the handler may replace itself
        return handler(request);
    }
    return m_always;
}

// ---- FakeServer --------------------------------------------------------------------------------

struct FakeServer::Connection {
    // An answer waiting its turn, with what sendHead() must still know about the request it
    // belongs to.
    struct Pending {
        FakeReply reply;
        bool keepAlive = true;
        bool headOnly = false;
    };
    // What the single timer is running for; its timeout slot chooses the next step by this.
    enum class Wait { None, Headers, Chunk };

    // Timers and slots hold this number instead of a pointer, so a late call for a closed
    // connection finds nothing rather than freed memory.
    int id = 0;
    QTcpSocket* socket = nullptr;
    QTimer* timer = nullptr;  // child of the socket
    QTimer* pace = nullptr;   // child of the socket; reads the next slice when reading is paced
    QTimer* guard = nullptr;  // child of the socket; the header and idle timeouts, when set
    bool requestStarted = false; // bytes of a request's header block have come
    int paceBytes = 0;        // 0: reads whatever arrives
    qint64 slowLeft = -1;     // bytes still to read at the pace; negative: all of them

    // reading
    QByteArray buffer;
    std::optional<RecordedRequest> partial;  // headers parsed, body still arriving
    bool partialKeepAlive = true;
    qint64 bodyLength = 0;
    bool closing = false;  // no further requests are read

    // writing: the head of the queue is the reply in progress while busy
    QList<Pending> queue;
    // Also left true once closing has begun, which keeps pump() from starting another reply.
    bool busy = false;
    bool held = false;
    Wait wait = Wait::None;
    // Of this body, bytes up to limit are to be sent and sent counts those already written, so
    // sent never passes limit.
    QByteArray outBody;
    qint64 sent = 0;
    qint64 limit = 0;
};

FakeServer::FakeServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_fallback(FakeReply::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("not_found")}}))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeServer::acceptConnections);
}

// The sockets are cut off from this object first, so none of their signals reaches it while it is
// being destroyed.
FakeServer::~FakeServer()
{
    m_server->close();
    dropAll();
    // Sockets left to deleteLater() are children and go with this object.
}

bool FakeServer::start()
{
    if (m_server->isListening())
        return true;
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), m_port))
        return false;
    // Keeping the port lets a start() after stop() listen on the same one, so URLs handed out
    // before remain valid. The restart fails if something else has taken the port meanwhile.
    m_port = m_server->serverPort();
    return true;
}

// Open connections are aborted without sending what is pending. Routes and recorded requests stay.
void FakeServer::stop()
{
    m_server->close();
    dropAll();
}

bool FakeServer::isListening() const
{
    return m_server->isListening();
}

quint16 FakeServer::port() const
{
    return m_port;
}

QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port);
}

// The path is appended as it is and must bring its own leading slash.
QUrl FakeServer::url(const QString& path) const
{
    return QUrl(baseUrl() + path);
}

FakeServer::Route& FakeServer::on(const QByteArray& method, const QByteArray& rawPath)
{
    // Asking for the same pair again returns the same route, so replies added in several places
    // share one queue. The match is exact: method in its sent case, path still percent-encoded and
    // without the query.
    for (const auto& route : m_routes) {
        if (route->m_method == method && route->m_rawPath == rawPath)
            return *route;
    }
    // Allocated on its own so that references returned earlier stay valid while the list of routes
    // grows.
    auto route = std::make_unique<Route>();
    route->m_method = method;
    route->m_rawPath = rawPath;
    m_routes.push_back(std::move(route));
    return *m_routes.back();
}

void FakeServer::setFallback(const FakeReply& r)
{
    m_fallback = r;
    // The handler is asked before the fixed reply, so it must go for this one to take effect.
    m_fallbackHandler = nullptr;
}

void FakeServer::setFallback(Handler h)
{
    // An empty handler brings the fixed fallback back into use.
    m_fallbackHandler = std::move(h);
}

QList<RecordedRequest> FakeServer::requests() const
{
    return m_requests;
}

const RecordedRequest& FakeServer::last() const
{
    // Gives callers a blank request to compare with when nothing was recorded. Otherwise the
    // reference points into the list and is good only until the list changes.
    static const RecordedRequest none;
    return m_requests.isEmpty() ? none : m_requests.constLast();
}

int FakeServer::count() const
{
    return int(m_requests.size());
}

QList<RecordedRequest> FakeServer::requestsTo(const QByteArray& method, const QByteArray& rawPath) const
{
    QList<RecordedRequest> out;
    for (const auto& r : m_requests) {
        if (r.method == method && r.rawPath == rawPath)
            out.append(r);
    }
    return out;
}

void FakeServer::clearRequests()
{
    // The count starts again from zero, and with it the total that waitForRequests() waits for.
    m_requests.clear();
}

// Waits until the total recorded reaches n, not for n further ones: with 2 already recorded,
// waiting for 3 needs one more. The nested event loop keeps the server and a client on the same
// thread running meanwhile.
bool FakeServer::waitForRequests(int n, int timeoutMs)
{
    if (count() >= n)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop is the context object, so this connection ends with it and the captured locals are
    // not used afterwards.
    connect(this, &FakeServer::requestReceived, &loop, [&] {
        if (count() >= n)
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    // The loop also ends on timeout, so the count decides the result.
    return count() >= n;
}

int FakeServer::heldCount() const
{
    return int(m_held.size());
}

void FakeServer::releaseHeld()
{
    // The list is emptied first because delivering one reply can bring the next on the same
    // connection to its turn. If that one is held too, it joins the new list and waits for another
    // release.
    const QList<int> ids = std::exchange(m_held, {});
    for (int id : ids) {
        Connection* c = find(id);
        // An earlier delivery may have closed this connection or changed its state.
        if (!c || !c->held)
            continue;
        c->held = false;
        deliver(id);
    }
}

int FakeServer::openConnections() const
{
    return int(m_connections.size());
}

int FakeServer::connectionsAccepted() const
{
    return m_accepted;
}

FakeServer::Connection* FakeServer::find(int id) const
{
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : it->second.get();
}

void FakeServer::acceptConnections()
{
    while (m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        // Moves the socket from the listening server to this object, which then controls its
        // lifetime.
        socket->setParent(this);
        // The running total doubles as the id, so ids start at 1 and are not reused.
        const int id = ++m_accepted;

        auto c = std::make_unique<Connection>();
        c->id = id;
        c->socket = socket;
        c->timer = new QTimer(socket);
        c->timer->setSingleShot(true);
        c->timer->setTimerType(Qt::PreciseTimer);  // a delay must never end early
        connect(c->timer, &QTimer::timeout, this, [this, id] {
            Connection* conn = find(id);
            if (!conn)
                return;
            if (conn->wait == Connection::Wait::Headers)
                sendHead(id);
            else if (conn->wait == Connection::Wait::Chunk)
                sendChunk(id);
        });
        // Pace settings are copied when a connection is accepted; changing them later affects new
        // connections only.
        if (m_paceBytes > 0) {
            c->paceBytes = m_paceBytes;
            c->slowLeft = m_paceSlowBytes;
            // With a small read buffer Qt stops draining the system's socket, so the sender feels
            // the slow reading once the buffers fill.
            socket->setReadBufferSize(m_paceBytes);
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, m_paceBytes);
            c->pace = new QTimer(socket);
            c->pace->setInterval(m_paceIntervalMs);
            c->pace->setTimerType(Qt::PreciseTimer);
            connect(c->pace, &QTimer::timeout, this, [this, id] { readPaced(id); });
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, id] {
            Connection* conn = find(id);
            if (!conn)
                return;
            // Unpaced data is read at once. Paced data waits for the timer, and an active timer is
            // left alone so that steady arrivals do not keep pushing the next slice back.
            if (conn->paceBytes == 0)
                readFrom(id);
            else if (!conn->pace->isActive())
                conn->pace->start();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { forget(id); });
        if (m_headerTimeoutMs > 0 || m_idleTimeoutMs > 0) {
            c->guard = new QTimer(socket);
            c->guard->setSingleShot(true);
            connect(c->guard, &QTimer::timeout, this, [this, id] {
                if (Connection* conn = find(id))
                    conn->socket->abort(); // disconnected() forgets it
            });
        }
        // Stored before the guard is armed, because armGuard() looks the connection up by id.
        m_connections.emplace(id, std::move(c));
        armGuard(id);
    }
}

// Runs the timeout that fits what the connection is doing: none while a reply is due, the header
// timeout from a request's first byte, the idle timeout otherwise.
void FakeServer::armGuard(int id)
{
    Connection* c = find(id);
    if (!c || !c->guard || c->closing)
        return;
    // The client is not to blame for time the server spends on an answer. finishReply() arms the
    // guard again afterwards.
    if (c->busy || !c->queue.isEmpty()) {
        c->guard->stop();
        c->requestStarted = false;
        return;
    }
    if (c->partial) {
        // A body on its way: each piece of it starts the idle timeout again.
        if (m_idleTimeoutMs > 0)
            c->guard->start(m_idleTimeoutMs);
        return;
    }
    if (!c->buffer.isEmpty()) {
        // Started once per header block. Later bytes do not restart it, so a client sending one
        // byte at a time still runs out of time.
        if (!c->requestStarted && m_headerTimeoutMs > 0)
            c->guard->start(m_headerTimeoutMs);
        c->requestStarted = true;
        return;
    }
    c->requestStarted = false;
    if (m_idleTimeoutMs > 0)
        c->guard->start(m_idleTimeoutMs);
    else
        c->guard->stop();
}

// Sets how later connections are read: at most this many bytes per interval, for the first
// slowBytes bytes or, if negative, throughout. With 1000 bytes, 100 ms and 3000 slow bytes, a
// large upload takes three slices over about 300 ms, then the rest at once. Zero or fewer bytes
// turns pacing off.
void FakeServer::setReadPace(int bytes, int intervalMs, qint64 slowBytes)
{
    m_paceBytes = std::max(bytes, 0);
    m_paceIntervalMs = std::max(intervalMs, 1);
    m_paceSlowBytes = slowBytes;
}

// One slice of a paced connection; the timer stops when nothing is left to read.
void FakeServer::readPaced(int id)
{
    Connection* c = find(id);
    if (!c)
        return;
    // The next readyRead() starts the timer again.
    if (c->socket->bytesAvailable() <= 0) {
        c->pace->stop();
        return;
    }
    readFrom(id);
}

void FakeServer::readFrom(int id)
{
    Connection* c = find(id);
    if (!c)
        return;
    QByteArray data;
    if (c->paceBytes > 0) {
        // The last slow slice is cut to what remains: with 250 slow bytes at 100 per slice the
        // reads are 100, 100 and 50.
        data = c->socket->read(c->slowLeft >= 0 ? std::min<qint64>(c->paceBytes, c->slowLeft) : c->paceBytes);
        if (c->slowLeft >= 0) {
            c->slowLeft -= data.size();
            if (c->slowLeft <= 0) {
                // The slow part is over: the rest is read as it comes.
                c->paceBytes = 0;
                c->pace->stop();
                // Zero lifts the buffer limit, so the rest can arrive at full speed.
                c->socket->setReadBufferSize(0);
                data += c->socket->readAll();
            }
        }
    } else {
        data = c->socket->readAll();
    }
    // Once closing, input is still taken off the socket but thrown away.
    if (c->closing)
        return;
    c->buffer += data;

    int received = 0;
    // One read may hold several requests or only part of one. Each complete one is answered into
    // the queue, and an unfinished tail stays in the buffer for the next read.
    for (;;) {
        int failed = 0;
        const bool complete = parseOne(*c, failed);
        if (failed) {
            c->closing = true;
            c->buffer.clear();
            const QString error = failed == 413 ? QStringLiteral("too_large") : QStringLiteral("bad_request");
            // The error joins the queue behind answers to earlier requests, and its false
            // keep-alive makes finishReply() close after it.
            c->queue.append({FakeReply::json(failed, QJsonObject{{QStringLiteral("error"), error}}), false, false});
            break;
        }
        if (!complete)
            break;
        ++received;
        const RecordedRequest& request = m_requests.constLast();
        const bool keepAlive = c->partialKeepAlive;
        const bool headOnly = request.method == "HEAD";
        // Works on a copy, because a handler that clears the recorded requests would leave the
        // reference dangling.
        FakeReply reply = replyFor(RecordedRequest(request));  // a handler may call back into the server
        // The handler may have stopped the server or dropped this connection, so the old pointer
        // cannot be used.
        c = find(id);
        if (!c)
            return;
        c->queue.append({std::move(reply), keepAlive, headOnly});
        if (!keepAlive) {
            c->closing = true;
            break;
        }
    }

    // Signals go out only when parsing is over, one per complete request, because a slot may
    // delete the server. They precede pump(), so slots see the request before this read starts any
    // reply.
    const QPointer<FakeServer> self(this);
    for (int i = 0; i < received; ++i) {
        Q_EMIT requestReceived();
        if (!self)
            return;
    }
    pump(id);
    armGuard(id);
}

// Takes one complete request off the buffer and records it; false while it is incomplete.
// `failed` becomes the status to answer with before the connection closes: 400 for a malformed
// request, 413 for one over the request limit.
bool FakeServer::parseOne(Connection& c, int& failed)
{
    constexpr int malformed = 400;
    // Headers are parsed once and kept in partial; later calls for the same request only check
    // whether the body has arrived.
    if (!c.partial) {
        // Skips blank lines ahead of a request line, such as a stray line end after the previous
        // body.
        while (c.buffer.startsWith("\r\n"))
            c.buffer.remove(0, 2);
        const qsizetype end = c.buffer.indexOf("\r\n\r\n");
        const qsizetype headerCap = m_requestLimit > 0 ? std::min<qint64>(m_requestLimit, kMaxHeaderBytes) : kMaxHeaderBytes;
        // The four bytes of the blank line count: with a cap of 100, a terminator found at 96 just
        // fits and one at 97 does not. Without a terminator, the request fails as soon as the
        // buffer itself is over the cap.
        if (end < 0 || end + 4 > headerCap) {
            if (end >= 0 || c.buffer.size() > headerCap)
                failed = m_requestLimit > 0 ? 413 : malformed;
            return false;
        }
        const QByteArray head = c.buffer.left(end);
        c.buffer.remove(0, end + 4);

        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty()
            || !requestLine[2].startsWith("HTTP/1.")) {
            failed = malformed;
            return false;
        }

        RecordedRequest r;
        r.method = requestLine[0];
        r.rawTarget = requestLine[1];
        // Keeps raw and decoded forms side by side. For /a%20b?x=1&y the raw path is /a%20b, the
        // path is "/a b", and the query holds x with 1 and y with an empty value. A plus sign
        // stays a plus.
        const qsizetype q = r.rawTarget.indexOf('?');
        r.rawPath = q < 0 ? r.rawTarget : r.rawTarget.left(q);
        r.path = QUrl::fromPercentEncoding(r.rawPath);
        if (q >= 0) {
            const QList<QByteArray> items = r.rawTarget.mid(q + 1).split('&');
            for (const QByteArray& item : items) {
                if (item.isEmpty())
                    continue;
                const qsizetype eq = item.indexOf('=');
                const QByteArray key = eq < 0 ? item : item.left(eq);
                const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
                r.query.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
            }
        }

        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // A line without a colon, or with nothing before it, makes the whole request
            // malformed.
            if (colon <= 0) {
                failed = malformed;
                return false;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Repeated headers are joined into one value. Two Content-Length lines of 5 thus
            // become "5, 5", which is not a number and gives a 400.
            auto it = r.headers.find(name);
            if (it == r.headers.end())
                r.headers.insert(name, value);
            else
                *it += ", " + value;
        }

        // Request bodies come with Content-Length; chunked uploads are not supported.
        if (r.hasHeader("transfer-encoding") && r.header("transfer-encoding").toLower() != "identity") {
            failed = malformed;
            return false;
        }
        qint64 length = 0;
        if (r.hasHeader("content-length")) {
            bool ok = false;
            length = r.header("content-length").toLongLong(&ok);
            if (!ok || length < 0) {
                failed = malformed;
                return false;
            }
        }
        // Judged by the declared length, so the 413 goes out without waiting for the body. With a
        // limit of 1000 and 200 header bytes, a length of 800 passes and 801 does not.
        if (m_requestLimit > 0 && end + 4 + length > m_requestLimit) {
            failed = 413;
            return false;
        }

        const QByteArray connection = r.header("connection");
        // HTTP/1.0 connections close unless the client asks to keep them; later versions stay open
        // unless it asks to close.
        c.partialKeepAlive = requestLine[2] == "HTTP/1.0" ? hasToken(connection, "keep-alive")
                                                          : !hasToken(connection, "close");
        c.bodyLength = length;
        c.partial = std::move(r);
    }

    // The request stays in partial until the whole body is here. Bytes beyond it are left in the
    // buffer, as they begin the next request.
    if (c.buffer.size() < c.bodyLength)
        return false;
    RecordedRequest r = std::move(*c.partial);
    c.partial.reset();
    r.body = c.buffer.left(c.bodyLength);
    c.buffer.remove(0, c.bodyLength);
    r.json = parseJsonBody(r.body);
    r.connection = c.id;
    m_requests.append(std::move(r));
    return true;
}

FakeReply FakeServer::replyFor(const RecordedRequest& request)
{
    // A matching route that has nothing to give does not end the search in an error; it falls
    // through to the fallback handler, then to the fixed fallback.
    for (const auto& route : m_routes) {
        if (route->m_method == request.method && route->m_rawPath == request.rawPath) {
            if (auto r = route->next(request))
                return *r;
            break;
        }
    }
    if (m_fallbackHandler) {
        // Called through a copy, since the handler may set another fallback while it runs.
        const Handler handler = m_fallbackHandler;
        return handler(request);
    }
    return m_fallback;
}

// Starts the next queued reply unless one is in progress, which keeps answers in request order
// even when a client sends several requests without waiting.
void FakeServer::pump(int id)
{
    Connection* c = find(id);
    if (!c || c->busy || c->queue.isEmpty())
        return;
    c->busy = true;
    if (c->queue.first().reply.silent)
        return;  // stays busy: nothing after it is answered either
    if (c->queue.first().reply.hold) {
        c->held = true;
        // The connection stays busy while held, so replies behind this one wait as well.
        m_held.append(id);
        return;
    }
    deliver(id);
}

// Sends the first queued reply, now or after its header delay. The reply stays at the front of the
// queue until finishReply() removes it.
void FakeServer::deliver(int id)
{
    Connection* c = find(id);
    if (!c)
        return;
    const int delay = c->queue.first().reply.headerDelayMs;
    if (delay > 0) {
        c->wait = Connection::Wait::Headers;
        c->timer->start(delay);
        return;
    }
    sendHead(id);
}

void FakeServer::sendHead(int id)
{
    Connection* c = find(id);
    if (!c)
        return;
    c->wait = Connection::Wait::None;
    // These references point into the queue, so they are not to be used after finishReply() or
    // closeConnection().
    const Connection::Pending& p = c->queue.first();
    const FakeReply& r = p.reply;
    if (r.drop) {
        closeConnection(id);
        return;
    }

    const bool withBody = bodyAllowed(r.status);
    // finishReply() closes under the same conditions; the two must agree, or the client would be
    // told the wrong thing about reusing the connection.
    const bool closes = !p.keepAlive || r.closeAfterBodyBytes >= 0 || r.unannounced;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    for (const auto& [name, value] : r.headers) {
        const QByteArray lower = name.toLower();
        // Skipped because both are written below from the reply's settings, and a second copy
        // could contradict them.
        if (lower == "content-length" || lower == "connection")
            continue;
        out += name + ": " + value + "\r\n";
    }
    // Uses the reply's full body size, so a HEAD request is told the length a GET would have
    // although no body follows.
    if (withBody && !r.unannounced)
        out += "Content-Length: " + QByteArray::number(r.announcedLength.value_or(r.body.size())) + "\r\n";
    out += closes ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    c->socket->write(out);

    c->outBody = (withBody && !p.headOnly) ? r.body : QByteArray();
    // closeAfter(10) on a 4-byte body gives a limit of 4, since no more than the body can be sent.
    c->limit = r.closeAfterBodyBytes >= 0 ? std::min<qint64>(r.closeAfterBodyBytes, c->outBody.size())
                                          : c->outBody.size();
    c->sent = 0;
    // An empty body skips the trickle, as there would be no piece to send, and finishes at once.
    if (r.trickleChunk > 0 && c->limit > 0) {
        c->wait = Connection::Wait::Chunk;
        c->timer->start(r.trickleIntervalMs);
        return;
    }
    c->socket->write(c->outBody.left(c->limit));
    c->sent = c->limit;
    finishReply(id);
}

void FakeServer::sendChunk(int id)
{
    Connection* c = find(id);
    if (!c)
        return;
    // The last piece is what remains: a 10-byte body in pieces of 4 goes out as 4, 4 and 2.
    const qint64 n = std::min<qint64>(c->queue.first().reply.trickleChunk, c->limit - c->sent);
    c->socket->write(c->outBody.mid(c->sent, n));
    c->sent += n;
    if (c->sent < c->limit) {
        c->timer->start(c->queue.first().reply.trickleIntervalMs);
        return;
    }
    finishReply(id);
}

void FakeServer::finishReply(int id)
{
    Connection* c = find(id);
    if (!c)
        return;
    // Copied out before it leaves the queue, because its settings still decide whether to close.
    const Connection::Pending p = c->queue.takeFirst();
    c->busy = false;
    c->wait = Connection::Wait::None;
    c->outBody.clear();
    if (!p.keepAlive || p.reply.closeAfterBodyBytes >= 0 || p.reply.unannounced) {
        closeConnection(id);
        return;
    }
    // A request that came in meanwhile gets its turn here. The guard is armed last, so that it
    // sees whether another reply is now due.
    pump(id);
    armGuard(id);
}

// Closes after the written bytes went out; the socket's disconnected() then forgets it.
void FakeServer::closeConnection(int id)
{
    Connection* c = find(id);
    if (!c)
        return;
    // With closing and busy both set, no more input is parsed and no further reply starts while
    // the last bytes drain.
    c->closing = true;
    c->busy = true;
    c->queue.clear();
    c->timer->stop();
    m_held.removeAll(id);
    // Comes last because forget() may run inside this call and free the connection.
    c->socket->disconnectFromHost();  // may emit disconnected() right away
}

// Removes a connection once its socket has disconnected; an id already gone is ignored.
void FakeServer::forget(int id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    // Taken out first, since erasing the entry frees the connection that holds the pointer.
    QTcpSocket* socket = it->second->socket;
    it->second->timer->stop();
    if (it->second->pace)
        it->second->pace->stop();
    m_held.removeAll(id);
    m_connections.erase(it);
    socket->disconnect(this);
    // Deletion is put off because this runs inside a signal of that same socket.
    socket->deleteLater();
}

void FakeServer::dropAll()
{
    // The map is emptied before any socket is touched, so a callback arriving meanwhile finds no
    // connection.
    const auto connections = std::exchange(m_connections, {});
    m_held.clear();
    for (const auto& [id, c] : connections) {
        c->timer->stop();
        if (c->pace)
            c->pace->stop();
        // Cut off before abort(), which would otherwise emit disconnected() and call forget() for
        // each socket.
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
    }
}
