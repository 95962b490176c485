#include "core/api.h"
#include "core/api_reply.h"

#include "base/web_address.h"
#include "core/huge_pages.h"
#include "core/values.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QJsonDocument>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Errors

ApiError::ApiError(int status_, std::optional<QString> code_)
    : status(status_), code(std::move(code_)), m_what(toString().toUtf8())
{
}

QString ApiError::toString() const
{
    return QStringLiteral("ApiError(%1, %2)").arg(status).arg(code.value_or(QStringLiteral("null")));
}

const char* ApiError::what() const noexcept
{
    return m_what.constData();
}

bool ApiError::isFinal() const
{
    return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429;
}

ApiFailure::ApiFailure(Kind kind_, bool maybeApplied_) : kind(kind_), maybeApplied(maybeApplied_) {}

const char* ApiFailure::what() const noexcept
{
    switch (kind) {
    case Kind::Timeout: return "request timed out";
    case Kind::Network: return "no connection";
    case Kind::Redirect: return "redirect not followed";
    case Kind::TooLarge: return "reply too large";
    case Kind::BadText: return "reply is not UTF-8";
    case Kind::NotJson: return "reply is not JSON";
    case Kind::WrongShape: return "reply has the wrong shape";
    case Kind::BadPath: return "invalid id in request path";
    case Kind::BadBase: return "insecure API base address";
    }
    return "request failed";
}

// ---------------------------------------------------------------------------------------------
// Paths

ApiPath::ApiPath(QStringView literal)
{
    m_encoded = literal.toUtf8();
    if (!m_encoded.startsWith('/'))
        m_encoded.prepend('/');
}

ApiPath& ApiPath::id(const QString& value)
{
    if (value.isEmpty() || value == u"." || value == u"..")
        m_valid = false;
    m_encoded += '/';
    m_encoded += QUrl::toPercentEncoding(value);
    return *this;
}

ApiPath& ApiPath::lit(QStringView segment)
{
    m_encoded += '/';
    m_encoded += segment.toUtf8();
    return *this;
}

ApiPath ApiPath::prefixed(QStringView literal) const
{
    ApiPath p(literal);
    p.m_encoded += m_encoded;
    p.m_valid = m_valid;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Client

QByteArray percentEncodedQuery(const ApiQuery& query)
{
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key);
        out += '=';
        out += QUrl::toPercentEncoding(value);
    }
    return out;
}

namespace {

// What a reply keeps of its body before it is read.
constexpr qint64 replyBufferBytes = 256 * 1024;
// A body announced larger than this is put together on a worker thread: copying into memory
// touched for the first time costs the event loop about a millisecond for 64 KB on a busy machine.
// The loop takes what the reply buffered as it is (mostly the network layer's own blocks, without
// a copy) and the worker joins the pieces.
constexpr qint64 assembledOffLoopBytes = 1024 * 1024;
// The most of such a body the loop takes in one turn. The reply hands its blocks over without a
// copy only one at a time; blocks that came in while the loop was busy are copied out together,
// and megabytes copied into fresh memory would hold the loop for tens of milliseconds. A piece
// stays under the allocator's mapping threshold (128 KB), so it takes memory freed by the pieces
// before it instead of fresh pages, each of which costs the loop a fault.
constexpr qint64 assemblyTurnBytes = 64 * 1024;

// The pieces of a body on their way to a worker thread, joined there in order.
struct BodyAssembly {
    QMutex lock;
    QList<QByteArray> pieces; // guarded by lock
    bool draining = false;    // a drain is queued or running; guarded by lock
    QMutex joinLock;          // one drain at a time
    QByteArray body;          // guarded by joinLock

    static void add(const std::shared_ptr<BodyAssembly>& self, QByteArray piece)
    {
        QMutexLocker locker(&self->lock);
        self->pieces.append(std::move(piece));
        if (std::exchange(self->draining, true))
            return;
        QThreadPool::globalInstance()->start([self] { self->drain(); });
    }
    void drain()
    {
        QMutexLocker joining(&joinLock);
        for (;;) {
            QList<QByteArray> next;
            {
                QMutexLocker locker(&lock);
                next.swap(pieces);
                if (next.isEmpty()) {
                    draining = false;
                    return;
                }
            }
            for (QByteArray& piece : next)
                body.append(std::exchange(piece, QByteArray()));
        }
    }
};

bool isHttpStatusError(QNetworkReply::NetworkError e)
{
    // Qt maps HTTP error statuses onto these ranges; everything else is a transport failure.
    const int code = static_cast<int>(e);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           e == QNetworkReply::ProtocolInvalidOperationError;
}


// Any JSON value, also a bare scalar; an empty body is null.
QJsonValue decodeBody(const QByteArray& raw)
{
    if (raw.isEmpty())
        return QJsonValue(QJsonValue::Null);

    if (!raw.isValidUtf8())
        throw ApiFailure(ApiFailure::Kind::BadText);

    qsizetype first = 0;
    while (first < raw.size() && (raw[first] == ' ' || raw[first] == '\n' || raw[first] == '\r' || raw[first] == '\t'))
        ++first;
    QJsonParseError error{};
    if (first < raw.size() && (raw[first] == '{' || raw[first] == '[')) {
        const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
        if (error.error != QJsonParseError::NoError)
            throw ApiFailure(ApiFailure::Kind::NotJson);
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    // QJsonDocument takes only objects and lists: wrap a scalar in a one-element list.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + raw + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        throw ApiFailure(ApiFailure::Kind::NotJson);
    return doc.array().at(0);
}

// The body length the answer announces. After a redirect Qt may keep the redirect's own
// Content-Length beside the final answer's ("81, 15"): the last one is the final answer's.
std::optional<qint64> announcedLength(const QNetworkReply* reply)
{
    const QByteArray header = reply->rawHeader("content-length");
    if (header.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 length = header.mid(header.lastIndexOf(',') + 1).trimmed().toLongLong(&ok);
    if (!ok || length < 0)
        return std::nullopt;
    return length;
}

} // namespace

Api::Api(const QString& baseUrl, QObject* parent) : QObject(parent), m_client(new QNetworkAccessManager(this))
{
    m_client->setCookieJar(new NoCookieJar(m_client));
    m_client->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    setBaseUrl(baseUrl);
}

Api::~Api() = default;

QString Api::defaultBaseUrl()
{
    return QStringLiteral("https://api.ulvo.app");
}

bool Api::isAcceptableBase(const QUrl& url)
{
    return ::isAcceptableBase(url);
}

void Api::setBaseUrl(const QString& url)
{
    m_baseUrl = url;
    m_base = QUrl(url.trimmed(), QUrl::StrictMode);
}

QString Api::origin() const
{
    QUrl url;
    url.setScheme(m_base.scheme().toLower());
    url.setHost(m_base.host());
    const int port = m_base.port();
    const bool ownPort = (url.scheme() == u"https" && port == 443) || (url.scheme() == u"http" && port == 80);
    url.setPort(ownPort ? -1 : port);
    return url.toString(QUrl::FullyEncoded);
}

QCoro::Task<QJsonValue> Api::send(QByteArray method, ApiPath path, std::optional<QJsonObject> body,
                                  std::optional<ApiQuery> query)
{
    const ApiResponse response = co_await request(std::move(method), std::move(path), std::move(body), std::move(query));
    co_return response.value;
}

QCoro::Task<ApiResponse> Api::request(QByteArray method, ApiPath path, std::optional<QJsonObject> body,
                                      std::optional<ApiQuery> query)
{
    // The awaited task is a named local: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<ApiResponse> call =
        exchange(std::move(method), std::move(path), std::move(body), std::move(query), CallOptions{});
    ApiResponse response = co_await std::move(call);
    co_return response;
}

namespace {

// The three bounds of one call. While the body goes out, `limit` fails the call when none of it
// has gone out for the header limit; from the end of the upload it runs until the status and
// headers arrive. `deadline` runs from the end of the upload until the reply is complete. The size
// cap is checked as the body's bytes arrive.
class CallBounds {
public:
    CallBounds(QNetworkReply* reply, std::chrono::milliseconds headerTimeout,
               std::chrono::milliseconds deadlineSpan, qint64 cap, bool uploads)
        : m_reply(reply), m_headerTimeout(headerTimeout), m_deadlineSpan(deadlineSpan)
    {
        m_limit.setSingleShot(true);
        m_deadline.setSingleShot(true);
        const auto expire = [this] {
            timedOut = true;
            m_reply->abort();
        };
        QObject::connect(&m_limit, &QTimer::timeout, reply, expire);
        QObject::connect(&m_deadline, &QTimer::timeout, reply, expire);
        if (!uploads) {
            // Nothing to upload: the limits run from the start, and the request counts as sent
            // when Qt has written it.
            m_limit.start(m_headerTimeout);
            m_deadline.start(m_deadlineSpan);
            QObject::connect(reply, &QNetworkReply::requestSent, &m_limit, [this] { sentWhole = true; });
        } else {
            m_limit.start(m_headerTimeout);
            QObject::connect(reply, &QNetworkReply::uploadProgress, &m_limit, [this](qint64 sent, qint64 total) {
                if (total > 0 && sent >= total)
                    uploaded();
                else if (!sentWhole && !headersIn)
                    m_limit.start(m_headerTimeout);
            });
        }
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_limit, [this, cap] {
            if (!m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                return;
            headersIn = true;
            m_limit.stop();
            if (!m_deadline.isActive())
                m_deadline.start(m_deadlineSpan);
            if (announcedLength(m_reply).value_or(0) > cap)
                overCap();
        });
    }
    CallBounds(const CallBounds&) = delete;
    CallBounds& operator=(const CallBounds&) = delete;

    void overCap()
    {
        tooLarge = true;
        m_reply->abort();
    }
    void stop()
    {
        m_limit.stop();
        m_deadline.stop();
    }

    bool timedOut = false;
    bool tooLarge = false;
    bool sentWhole = false;
    bool headersIn = false;

private:
    void uploaded()
    {
        if (sentWhole)
            return;
        sentWhole = true;
        if (!headersIn)
            m_limit.start(m_headerTimeout);
        if (!m_deadline.isActive())
            m_deadline.start(m_deadlineSpan);
    }

    QNetworkReply* m_reply;
    std::chrono::milliseconds m_headerTimeout;
    std::chrono::milliseconds m_deadlineSpan;
    QTimer m_limit;
    QTimer m_deadline;
};

// The body is taken as it arrives into one buffer, and the reply buffers little of it: for a
// state of many megabytes the network layer would otherwise hold a second, rounded-up copy until
// the end. The buffer is sized from the announced length once that is within the cap; a large
// body is put together on a worker thread, a slice per turn.
class BodyReader {
public:
    BodyReader(QNetworkReply* reply, CallBounds& bounds, qint64 cap) : m_reply(reply), m_bounds(bounds), m_cap(cap)
    {
        reply->setReadBufferSize(replyBufferBytes);
        // The rest of what the reply holds, in the next turn.
        m_more.setSingleShot(true);
        m_more.setInterval(0);
        QObject::connect(reply, &QIODevice::readyRead, &m_more, [this] { take(); });
        QObject::connect(&m_more, &QTimer::timeout, &m_more, [this] { take(); });
    }
    BodyReader(const BodyReader&) = delete;
    BodyReader& operator=(const BodyReader&) = delete;

    // Once the reply has finished: what it still holds, then the whole body.
    QCoro::Task<QByteArray> finish()
    {
        if (!m_bounds.tooLarge)
            take();
        while (m_assembly && !m_bounds.tooLarge && m_reply->bytesAvailable() > 0) {
            QCoro::Task<> nextTurn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(nextTurn);
            take();
        }
        if (m_assembly) {
            // The body is taken from the assembly rather than the future, whose copy of it would
            // be freed on the event loop if it outlived every other.
            const std::shared_ptr<BodyAssembly> assembly = m_assembly;
            QFuture<void> joined = QtConcurrent::run([assembly] { assembly->drain(); });
            co_await joined;
            QMutexLocker joining(&assembly->joinLock);
            m_received = std::exchange(assembly->body, QByteArray());
        }
        co_return std::exchange(m_received, QByteArray());
    }

private:
    void take()
    {
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        if (m_receivedBytes + available > m_cap) {
            m_bounds.overCap();
            return;
        }
        if (m_receivedBytes == 0)
            prepare(available);
        if (m_assembly) {
            QByteArray piece = m_reply->read(std::min(available, assemblyTurnBytes));
            m_receivedBytes += piece.size();
            if (!piece.isEmpty())
                BodyAssembly::add(m_assembly, std::move(piece));
            if (m_reply->bytesAvailable() > 0)
                m_more.start();
            return;
        }
        const qsizetype at = m_received.size();
        m_received.resize(at + qsizetype(available));
        const qint64 got = m_reply->read(m_received.data() + at, available);
        m_received.resize(at + qsizetype(std::max<qint64>(got, 0)));
        m_receivedBytes = m_received.size();
    }
    // Sizes the buffer, or starts an assembly, from the announced length.
    void prepare(qint64 available)
    {
        const qint64 announced = announcedLength(m_reply).value_or(0);
        if (announced > assembledOffLoopBytes && announced <= m_cap) {
            m_assembly = std::make_shared<BodyAssembly>();
            m_assembly->body.reserve(qsizetype(announced));
            preferHugePages(m_assembly->body.constData(), m_assembly->body.capacity());
        } else if (announced > available && announced <= m_cap) {
            m_received.reserve(qsizetype(announced));
        }
    }

    QNetworkReply* m_reply;
    CallBounds& m_bounds;
    qint64 m_cap;
    QByteArray m_received;
    qint64 m_receivedBytes = 0;
    std::shared_ptr<BodyAssembly> m_assembly;
    QTimer m_more;
};

} // namespace

std::optional<ApiFailure> replyFailure(const ReplyFacts& facts)
{
    const bool success = facts.status && *facts.status >= 200 && *facts.status <= 299;
    // Whether the server may have acted on the request although the call fails.
    const bool maybeApplied = facts.sentWhole && (!facts.status || success);
    if (facts.timedOut)
        return ApiFailure(ApiFailure::Kind::Timeout, maybeApplied);
    if (facts.tooLarge)
        return ApiFailure(ApiFailure::Kind::TooLarge, maybeApplied);
    if (!facts.status || facts.transportError)
        return ApiFailure(ApiFailure::Kind::Network, maybeApplied);
    // Qt may take a connection closed early as the end of the body: a body shorter than it said
    // is a broken connection (a compressed body's length is the compressed one's).
    if (facts.announced && !facts.compressed && facts.received < *facts.announced)
        return ApiFailure(ApiFailure::Kind::Network, maybeApplied);
    if (*facts.status >= 300 && *facts.status <= 399)
        return ApiFailure(ApiFailure::Kind::Redirect);
    return std::nullopt;
}

std::optional<QString> refusalCode(const QJsonValue& body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonValue e = body.toObject().value(QLatin1StringView("error"));
    return e.isString() ? std::optional<QString>(e.toString()) : std::nullopt;
}

namespace {

// The request of a call: the method, path and query on the base's origin, with the token.
QNetworkRequest requestFor(const QUrl& base, const std::optional<QString>& token, const QByteArray& method,
                           const ApiPath& path, const std::optional<ApiQuery>& query, bool hasBody,
                           const std::optional<QString>& idempotencyKey)
{
    // Only the scheme, host and port of the base are used.
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(QString::fromLatin1(path.encoded()), QUrl::TolerantMode);
    if (query)
        url.setQuery(QString::fromLatin1(percentEncodedQuery(*query)), QUrl::TolerantMode);

    // Only a GET follows a redirect, and only to the same origin: Qt would turn a redirected POST
    // into a GET and give that GET's reply as the POST's.
    const bool isGet = method == "GET" && !hasBody;
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     isGet ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setRawHeader("content-type", hasBody ? "application/json; charset=utf-8" : "application/json");
    if (token)
        req.setRawHeader("authorization", "Bearer " + token->toUtf8());
    if (idempotencyKey)
        req.setRawHeader("idempotency-key", idempotencyKey->toUtf8());
    return req;
}

QNetworkReply* startReply(QNetworkAccessManager& client, const QByteArray& method, const QNetworkRequest& req,
                          const QByteArray& payload, bool isGet)
{
    if (isGet)
        return client.get(req);
    if (method == "POST")
        return client.post(req, payload);
    if (method == "PUT")
        return client.put(req, payload);
    return client.sendCustomRequest(req, method, payload);
}

} // namespace

QCoro::Task<ApiResponse> Api::exchange(QByteArray method, ApiPath path, std::optional<QJsonObject> body,
                                       std::optional<ApiQuery> query, CallOptions options)
{
    if (!isAcceptableBase(m_base))
        throw ApiFailure(ApiFailure::Kind::BadBase);
    if (!path.isValid())
        throw ApiFailure(ApiFailure::Kind::BadPath);
    const std::shared_ptr<int> inFlight = m_inFlight;
    ++*inFlight;
    const auto counted = qScopeGuard([inFlight] { --*inFlight; });

    const QNetworkRequest req =
        requestFor(m_base, m_token, method, path, query, body.has_value(), options.idempotencyKey);
    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply* raw = startReply(*m_client, method, req, payload, method == "GET" && !body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });

    const qint64 cap = options.isState ? m_stateCap : m_cap;
    CallBounds bounds(raw, m_headerTimeout, options.isState ? m_stateDeadline : m_deadline, cap, !payload.isEmpty());
    BodyReader reader(raw, bounds, cap);
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    bounds.stop();
    QCoro::Task<QByteArray> finishing = reader.finish();
    QByteArray received = co_await std::move(finishing);

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    ReplyFacts facts;
    facts.timedOut = bounds.timedOut;
    facts.tooLarge = bounds.tooLarge;
    facts.sentWhole = bounds.sentWhole;
    if (statusAttr.isValid())
        facts.status = statusAttr.toInt();
    facts.transportError = raw->error() != QNetworkReply::NoError && !isHttpStatusError(raw->error());
    facts.announced = announcedLength(raw);
    facts.compressed = raw->hasRawHeader("content-encoding");
    facts.received = received.size();
    if (const std::optional<ApiFailure> failure = replyFailure(facts))
        throw *failure;

    const bool success = *facts.status >= 200 && *facts.status <= 299;
    ApiResponse response;
    response.raw = std::move(received);
    if (success && !options.decodeSuccess)
        co_return response;
    try {
        response.value = decodeBody(response.raw);
    } catch (const ApiFailure& e) {
        throw ApiFailure(e.kind, success);
    }
    if (!success)
        throw ApiError(*facts.status, refusalCode(response.value));
    co_return response;
}

QCoro::Task<QJsonValue> Api::v2(QByteArray method, ApiPath path, std::optional<QJsonObject> body)
{
    co_return co_await send(std::move(method), path.prefixed(u"/v2"), std::move(body));
}

QCoro::Task<QJsonObject> Api::object(QByteArray method, ApiPath path, std::optional<QJsonObject> body)
{
    const QJsonValue value = co_await send(std::move(method), std::move(path), std::move(body));
    if (!value.isObject())
        throw ApiFailure(ApiFailure::Kind::WrongShape, true);
    co_return value.toObject();
}

QCoro::Task<QJsonObject> Api::objectOrEmpty(QByteArray method, ApiPath path, QJsonObject body,
                                            std::optional<QString> idempotencyKey)
{
    CallOptions options;
    options.idempotencyKey = std::move(idempotencyKey);
    QCoro::Task<ApiResponse> call =
        exchange(std::move(method), std::move(path), std::move(body), std::nullopt, std::move(options));
    const ApiResponse response = co_await std::move(call);
    if (response.raw.isEmpty())
        co_return QJsonObject();
    if (!response.value.isObject())
        throw ApiFailure(ApiFailure::Kind::WrongShape, true);
    co_return response.value.toObject();
}

QCoro::Task<void> Api::none(QByteArray method, ApiPath path, std::optional<QJsonObject> body)
{
    co_await send(std::move(method), std::move(path), std::move(body));
}

// ---------------------------------------------------------------------------------------------
// Named operations

namespace {

QJsonValue textOrNull(const std::optional<QString>& s)
{
    return s ? QJsonValue(*s) : QJsonValue(QJsonValue::Null);
}

} // namespace

QCoro::Task<QByteArray> Api::stateBytes()
{
    CallOptions options;
    options.decodeSuccess = false;
    options.isState = true;
    QCoro::Task<ApiResponse> call = exchange("GET", ApiPath(u"/state"), std::nullopt, std::nullopt, options);
    ApiResponse response = co_await std::move(call);
    co_return response.raw;
}

QCoro::Task<QJsonObject> Api::state()
{
    CallOptions options;
    options.isState = true;
    QCoro::Task<ApiResponse> call = exchange("GET", ApiPath(u"/state"), std::nullopt, std::nullopt, options);
    const ApiResponse response = co_await std::move(call);
    if (!response.value.isObject())
        throw ApiFailure(ApiFailure::Kind::WrongShape);
    co_return response.value.toObject();
}

QCoro::Task<QJsonObject> Api::me()
{
    return object("GET", ApiPath(u"/me"));
}

QCoro::Task<QJsonObject> Api::updateName(QString name)
{
    return object("PATCH", ApiPath(u"/me"), QJsonObject{{QStringLiteral("name"), name}});
}

QCoro::Task<void> Api::deleteAccount(QString code)
{
    return none("DELETE", ApiPath(u"/me"), QJsonObject{{QStringLiteral("code"), code}});
}

QCoro::Task<QJsonObject> Api::openBusiness(QJsonObject body)
{
    return object("POST", ApiPath(u"/me/business"), std::move(body));
}

QCoro::Task<QJsonObject> Api::openBranch(QString name)
{
    return object("POST", ApiPath(u"/me/branches"), QJsonObject{{QStringLiteral("name"), name}});
}

QCoro::Task<QJsonObject> Api::authOptions()
{
    return object("GET", ApiPath(u"/auth/options"));
}

QCoro::Task<QJsonObject> Api::startConnect()
{
    return object("POST", ApiPath(u"/auth/connect"), QJsonObject());
}

QCoro::Task<QJsonObject> Api::pollConnect(QString id, QString secret)
{
    return object("POST", ApiPath(u"/auth/connect").id(id).lit(u"poll"),
                  QJsonObject{{QStringLiteral("secret"), secret}});
}

QCoro::Task<QJsonObject> Api::requestDeletionCode(QString phone)
{
    return object("POST", ApiPath(u"/auth/request-code"),
                  QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("purpose"), QStringLiteral("delete")}});
}

QCoro::Task<QJsonObject> Api::registerAccount(QString linkTicket, QString name, QString phone)
{
    return object("POST", ApiPath(u"/auth/register"),
                  QJsonObject{{QStringLiteral("linkTicket"), linkTicket},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("phone"), phone}});
}

QCoro::Task<QJsonObject> Api::signInWithEmail(QString email, QString code)
{
    return object("POST", ApiPath(u"/auth/identity"),
                  QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                              {QStringLiteral("email"), email},
                              {QStringLiteral("code"), code}});
}

QCoro::Task<QJsonObject> Api::requestEmailCode(QString email)
{
    return object("POST", ApiPath(u"/auth/email/request"), QJsonObject{{QStringLiteral("email"), email}});
}

QCoro::Task<QJsonObject> Api::industries()
{
    return object("GET", ApiPath(u"/industries"));
}

QCoro::Task<QJsonArray> Api::slots(QString salonId, QStringList serviceIds, QDate date, std::optional<int> minutes,
                                   bool together)
{
    ApiQuery query;
    query.append({QStringLiteral("date"), dateKey(date)});
    query.append({QStringLiteral("plan"), QStringLiteral("1")});
    if (together)
        query.append({QStringLiteral("together"), QStringLiteral("1")});
    if (minutes)
        query.append({QStringLiteral("minutes"), QString::number(*minutes)});
    query.append({QStringLiteral("serviceIds"), serviceIds.join(u',')});
    query.append({QStringLiteral("days"), QStringLiteral("30")});
    const QJsonValue value = co_await send("GET", ApiPath(u"/salons").id(salonId).lit(u"slots"), std::nullopt, query);
    if (value.isArray())
        co_return value.toArray();
    co_return QJsonArray{value};
}

QCoro::Task<QJsonObject> Api::dayCalendar(QString salonId, QDate date)
{
    ApiQuery query;
    query.append({QStringLiteral("date"), dateKey(date)});
    const QJsonValue value =
        co_await send("GET", ApiPath(u"/salons").id(salonId).lit(u"calendar"), std::nullopt, query);
    if (!value.isObject())
        throw ApiFailure(ApiFailure::Kind::WrongShape);
    co_return value.toObject();
}

QCoro::Task<void> Api::updateSalon(QString salonId, QJsonObject body)
{
    return none("PATCH", ApiPath(u"/salons").id(salonId), std::move(body));
}

QCoro::Task<void> Api::setSalonServices(QString salonId, QStringList serviceIds)
{
    return none("PATCH", ApiPath(u"/salons").id(salonId),
                QJsonObject{{QStringLiteral("serviceIds"), QJsonArray::fromStringList(serviceIds)}});
}

QCoro::Task<void> Api::closeBranch(QString salonId, QString moveStaffTo)
{
    return none("POST", ApiPath(u"/salons").id(salonId).lit(u"close"),
                QJsonObject{{QStringLiteral("moveStaffTo"), moveStaffTo}});
}

QCoro::Task<QJsonObject> Api::createBooking(QJsonObject body, std::optional<QString> idempotencyKey)
{
    return objectOrEmpty("POST", ApiPath(u"/bookings"), std::move(body), std::move(idempotencyKey));
}

QCoro::Task<QJsonObject> Api::updateBooking(QString id, QJsonObject body, std::optional<QString> idempotencyKey)
{
    return objectOrEmpty("PATCH", ApiPath(u"/bookings").id(id), std::move(body), std::move(idempotencyKey));
}

QCoro::Task<void> Api::createWorker(QJsonObject body)
{
    return none("POST", ApiPath(u"/workers"), std::move(body));
}

QCoro::Task<void> Api::updateWorker(QString id, QJsonObject body)
{
    return none("PATCH", ApiPath(u"/workers").id(id), std::move(body));
}

QCoro::Task<void> Api::setWorkerRole(QString id, QString salonRole)
{
    return none("PATCH", ApiPath(u"/workers").id(id), QJsonObject{{QStringLiteral("salonRole"), salonRole}});
}

QCoro::Task<void> Api::deleteWorker(QString id)
{
    return none("DELETE", ApiPath(u"/workers").id(id));
}

QCoro::Task<void> Api::createService(QJsonObject body)
{
    return none("POST", ApiPath(u"/services"), std::move(body));
}

QCoro::Task<void> Api::updateService(QString id, QJsonObject body)
{
    return none("PATCH", ApiPath(u"/services").id(id), std::move(body));
}

QCoro::Task<void> Api::createPayroll(QJsonObject body)
{
    return none("POST", ApiPath(u"/payrolls"), std::move(body));
}

QCoro::Task<void> Api::deletePayroll(QString id)
{
    return none("DELETE", ApiPath(u"/payrolls").id(id));
}

QCoro::Task<void> Api::createRating(QJsonObject body)
{
    return none("POST", ApiPath(u"/ratings"), std::move(body));
}

QCoro::Task<QJsonObject> Api::sendMessage(QString salonId, QJsonObject body, std::optional<QString> idempotencyKey)
{
    return objectOrEmpty("POST", ApiPath(u"/chats").id(salonId).lit(u"messages"), std::move(body),
                         std::move(idempotencyKey));
}

QCoro::Task<void> Api::editMessage(QString chatId, QString messageId, QString text)
{
    return none("PATCH", ApiPath(u"/chats").id(chatId).lit(u"messages").id(messageId),
                QJsonObject{{QStringLiteral("text"), text}});
}

QCoro::Task<void> Api::deleteMessage(QString chatId, QString messageId)
{
    return none("DELETE", ApiPath(u"/chats").id(chatId).lit(u"messages").id(messageId));
}

QCoro::Task<void> Api::pinMessage(QString chatId, QString messageId, bool pinned)
{
    return none("POST", ApiPath(u"/chats").id(chatId).lit(u"messages").id(messageId).lit(u"pin"),
                QJsonObject{{QStringLiteral("pinned"), pinned}});
}

QCoro::Task<void> Api::decideReceipt(QString chatId, QString messageId, QJsonObject body)
{
    return none("POST", ApiPath(u"/chats").id(chatId).lit(u"messages").id(messageId).lit(u"receipt"),
                std::move(body));
}

QCoro::Task<void> Api::clearChat(QString chatId, std::optional<QString> client)
{
    return none("POST", ApiPath(u"/chats").id(chatId).lit(u"clear"),
                QJsonObject{{QStringLiteral("client"), textOrNull(client)}});
}
