#include "core/api.h"

#include "core/values.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QScopeGuard>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcorosignal.h>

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

ApiFailure::ApiFailure(Kind kind_) : kind(kind_) {}

const char* ApiFailure::what() const noexcept
{
    switch (kind) {
    case Kind::Timeout: return "request timed out";
    case Kind::Network: return "no connection";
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

QList<QNetworkCookie> NoCookieJar::cookiesForUrl(const QUrl&) const
{
    return {};
}

bool NoCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&)
{
    return false;
}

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

// What a reply keeps of its body before it is read, and the most buffer reserved up front for a
// body from the length it announces.
constexpr qint64 replyBufferBytes = 256 * 1024;
constexpr qint64 maxReservedBody = 64 * 1024 * 1024;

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
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

void Api::setBaseUrl(const QString& url)
{
    m_baseUrl = url;
    m_base = QUrl(url.trimmed(), QUrl::StrictMode);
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
    ApiResponse response = co_await exchange(std::move(method), std::move(path), std::move(body), std::move(query), true);
    co_return response;
}

QCoro::Task<ApiResponse> Api::exchange(QByteArray method, ApiPath path, std::optional<QJsonObject> body,
                                       std::optional<ApiQuery> query, bool decodeSuccess)
{
    if (!isAcceptableBase(m_base))
        throw ApiFailure(ApiFailure::Kind::BadBase);
    if (!path.isValid())
        throw ApiFailure(ApiFailure::Kind::BadPath);
    const std::shared_ptr<int> inFlight = m_inFlight;
    ++*inFlight;
    const auto counted = qScopeGuard([inFlight] { --*inFlight; });

    // Only the scheme, host and port of the base are used.
    QUrl url;
    url.setScheme(m_base.scheme());
    url.setHost(m_base.host());
    url.setPort(m_base.port());
    url.setPath(QString::fromLatin1(path.encoded()), QUrl::TolerantMode);
    if (query)
        url.setQuery(QString::fromLatin1(percentEncodedQuery(*query)), QUrl::TolerantMode);

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setRawHeader("content-type", body ? "application/json; charset=utf-8" : "application/json");
    if (m_token)
        req.setRawHeader("authorization", "Bearer " + m_token->toUtf8());

    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply* raw = nullptr;
    if (method == "GET" && !body)
        raw = m_client->get(req);
    else if (method == "POST")
        raw = m_client->post(req, payload);
    else if (method == "PUT")
        raw = m_client->put(req, payload);
    else
        raw = m_client->sendCustomRequest(req, method, payload);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });

    // The limit runs until the status and headers arrive; reading the body has none.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &limit, [raw, &limit] {
        if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            limit.stop();
    });
    limit.start(m_headerTimeout);

    // The body is taken as it arrives into one buffer sized from its announced length, and the
    // reply buffers little of it: for a state of many megabytes the network layer would otherwise
    // hold a second, rounded-up copy until the end.
    QByteArray received;
    raw->setReadBufferSize(replyBufferBytes);
    const auto take = [raw, &received] {
        const qint64 available = raw->bytesAvailable();
        if (available <= 0)
            return;
        if (received.isEmpty()) {
            bool known = false;
            const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && announced > available)
                received.reserve(qsizetype(std::min<qint64>(announced, maxReservedBody)));
        }
        const qsizetype at = received.size();
        received.resize(at + qsizetype(available));
        const qint64 got = raw->read(received.data() + at, available);
        received.resize(at + qsizetype(std::max<qint64>(got, 0)));
    };
    QObject::connect(raw, &QIODevice::readyRead, &limit, take);

    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    limit.stop();
    take();

    if (timedOut)
        throw ApiFailure(ApiFailure::Kind::Timeout);
    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid())
        throw ApiFailure(ApiFailure::Kind::Network);
    if (raw->error() != QNetworkReply::NoError && !isHttpStatusError(raw->error()))
        throw ApiFailure(ApiFailure::Kind::Network);

    const int status = statusAttr.toInt();
    ApiResponse response;
    response.raw = std::move(received);
    const bool success = status >= 200 && status <= 299;
    if (success && !decodeSuccess)
        co_return response;
    response.value = decodeBody(response.raw);
    if (!success) {
        std::optional<QString> code;
        if (response.value.isObject()) {
            const QJsonValue e = response.value.toObject().value(QLatin1StringView("error"));
            if (e.isString())
                code = e.toString();
        }
        throw ApiError(status, code);
    }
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
        throw ApiFailure(ApiFailure::Kind::WrongShape);
    co_return value.toObject();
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
    ApiResponse response = co_await exchange("GET", ApiPath(u"/state"), std::nullopt, std::nullopt, false);
    co_return response.raw;
}

QCoro::Task<QJsonObject> Api::state()
{
    const ApiResponse response = co_await request("GET", ApiPath(u"/state"));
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

QCoro::Task<QJsonObject> Api::createBooking(QJsonObject body)
{
    return object("POST", ApiPath(u"/bookings"), std::move(body));
}

QCoro::Task<QJsonObject> Api::updateBooking(QString id, QJsonObject body)
{
    return object("PATCH", ApiPath(u"/bookings").id(id), std::move(body));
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

QCoro::Task<QJsonObject> Api::sendMessage(QString salonId, QJsonObject body)
{
    return object("POST", ApiPath(u"/chats").id(salonId).lit(u"messages"), std::move(body));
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
