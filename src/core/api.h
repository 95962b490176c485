#pragma once

// The one client of the service's REST API: JSON over HTTPS with a bearer token.

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "base/no_cookie_jar.h"

class QNetworkAccessManager;

// The server answered and refused.
class ApiError : public std::exception {
public:
    ApiError(int status, std::optional<QString> code);

    int status;
    std::optional<QString> code;

    // "ApiError(409, slot_busy)"; a missing code prints as null.
    QString toString() const;
    // A refusal that sending again cannot change: a 4xx other than 401, 408 and 429. A 5xx, a
    // time-out (408), a rate limit (429) or an ended session (401) may pass on a later attempt.
    bool isFinal() const;
    const char* what() const noexcept override;

private:
    QByteArray m_what;
};

// Any other failure: no connection, no answer in time, a reply that is not what the call expects,
// or a request that was refused before sending. Callers treat it as being offline.
class ApiFailure : public std::exception {
public:
    enum class Kind {
        Timeout,     // no status and headers within the limit, or the reply not complete by the deadline
        Network,     // no connection, a broken connection, a redirect elsewhere
        Redirect,    // a 3xx answer that is not followed (any method but GET, or GET at its end)
        TooLarge,    // the reply's body is larger than the call's size cap
        BadText,     // the reply is not valid UTF-8
        NotJson,     // the reply is not JSON
        WrongShape,  // the reply is JSON of the wrong kind for the call
        BadPath,     // an id in the path is empty, "." or ".."; nothing was sent
        BadBase,     // the base address is not https (or http on loopback); nothing was sent
    };
    explicit ApiFailure(Kind kind, bool maybeApplied = false);

    Kind kind;
    // The request went out whole and nothing ruled out that the server acted on it: no status
    // came back (a time-out, a lost connection), or a success status with a body that could not
    // be read.
    bool maybeApplied = false;
    const char* what() const noexcept override;
};

// A request path built from segments. Literal parts are the program's own; every id is
// percent-encoded as exactly one segment, so no id can change which resource is hit.
class ApiPath {
public:
    // A literal path such as "/me/hidden-chats"; it must begin with "/".
    explicit ApiPath(QStringView literal);

    ApiPath& id(const QString& value);
    ApiPath& lit(QStringView segment);

    bool isValid() const { return m_valid; }
    const QByteArray& encoded() const { return m_encoded; }
    ApiPath prefixed(QStringView literal) const;

private:
    QByteArray m_encoded;
    bool m_valid = true;
};

// A decoded reply with the bytes it came from (callers may keep the bytes as they are).
struct ApiResponse {
    QJsonValue value;
    QByteArray raw;
};

using ApiQuery = QList<QPair<QString, QString>>;

// Every key and value percent-encoded ("+", "&", "%" and "#" arrive intact), joined by "&".
QByteArray percentEncodedQuery(const ApiQuery& query);

class Api : public QObject {
    Q_OBJECT
public:
    explicit Api(const QString& baseUrl = defaultBaseUrl(), QObject* parent = nullptr);
    ~Api() override;

    static QString defaultBaseUrl();
    // https, or http when the host is a loopback address.
    static bool isAcceptableBase(const QUrl& url);

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString& url);
    // The scheme, host and port the requests go to ("https://api.example", the scheme's own port
    // left out): the server a token belongs to.
    QString origin() const;
    std::optional<QString> token() const { return m_token; }
    void setToken(const std::optional<QString>& token) { m_token = token; }
    // The limit from the end of the upload until the reply's status and headers arrive. While the
    // body is being sent, the call fails when no byte of it has gone out for this long.
    void setHeaderTimeout(std::chrono::milliseconds limit) { m_headerTimeout = limit; }
    // The overall deadline of a call, from the end of the upload until the reply is complete: for
    // the state, and for every other call.
    void setDeadlines(std::chrono::milliseconds state, std::chrono::milliseconds other)
    {
        m_stateDeadline = state;
        m_deadline = other;
    }
    // The most bytes a reply's body may have, checked as they arrive.
    void setSizeCaps(qint64 state, qint64 other)
    {
        m_stateCap = state;
        m_cap = other;
    }
    qint64 stateCap() const { return m_stateCap; }
    static constexpr std::chrono::milliseconds defaultHeaderTimeout{10000};
    static constexpr std::chrono::milliseconds defaultStateDeadline{60000};
    static constexpr std::chrono::milliseconds defaultDeadline{30000};
    static constexpr qint64 defaultStateCap = 64LL * 1024 * 1024;
    static constexpr qint64 defaultCap = 16LL * 1024 * 1024;

    // One request; the decoded reply (any JSON value, null for an empty body).
    // Throws ApiError for a refusal, ApiFailure for anything else.
    QCoro::Task<QJsonValue> send(QByteArray method, ApiPath path, std::optional<QJsonObject> body = std::nullopt,
                                 std::optional<ApiQuery> query = std::nullopt);
    QCoro::Task<ApiResponse> request(QByteArray method, ApiPath path, std::optional<QJsonObject> body = std::nullopt,
                                     std::optional<ApiQuery> query = std::nullopt);
    // The same under "/v2".
    QCoro::Task<QJsonValue> v2(QByteArray method, ApiPath path, std::optional<QJsonObject> body = std::nullopt);

    // Named operations.
    // The state reply's bytes as they came, after a successful status; the caller decodes them
    // (off the event loop: the reply is megabytes).
    QCoro::Task<QByteArray> stateBytes();
    QCoro::Task<QJsonObject> state();
    QCoro::Task<QJsonObject> me();
    QCoro::Task<QJsonObject> updateName(QString name);
    QCoro::Task<void> deleteAccount(QString code);
    QCoro::Task<QJsonObject> openBusiness(QJsonObject body);
    QCoro::Task<QJsonObject> openBranch(QString name);
    QCoro::Task<QJsonObject> authOptions();
    QCoro::Task<QJsonObject> startConnect();
    QCoro::Task<QJsonObject> pollConnect(QString id, QString secret);
    QCoro::Task<QJsonObject> requestDeletionCode(QString phone);
    QCoro::Task<QJsonObject> registerAccount(QString linkTicket, QString name, QString phone);
    QCoro::Task<QJsonObject> signInWithEmail(QString email, QString code);
    QCoro::Task<QJsonObject> requestEmailCode(QString email);
    QCoro::Task<QJsonObject> industries();
    QCoro::Task<QJsonArray> slots(QString salonId, QStringList serviceIds, QDate date, std::optional<int> minutes,
                                  bool together);
    QCoro::Task<QJsonObject> dayCalendar(QString salonId, QDate date);
    QCoro::Task<void> updateSalon(QString salonId, QJsonObject body);
    QCoro::Task<void> setSalonServices(QString salonId, QStringList serviceIds);
    QCoro::Task<void> closeBranch(QString salonId, QString moveStaffTo);
    // These three accept an empty success (the record comes with the next state) as an empty
    // object. A queued entry's replay passes its local id as the idempotency key, the same on
    // every attempt, so that a server that knows the header creates it once.
    QCoro::Task<QJsonObject> createBooking(QJsonObject body, std::optional<QString> idempotencyKey = std::nullopt);
    QCoro::Task<QJsonObject> updateBooking(QString id, QJsonObject body,
                                           std::optional<QString> idempotencyKey = std::nullopt);
    QCoro::Task<void> createWorker(QJsonObject body);
    QCoro::Task<void> updateWorker(QString id, QJsonObject body);
    QCoro::Task<void> setWorkerRole(QString id, QString salonRole);
    QCoro::Task<void> deleteWorker(QString id);
    QCoro::Task<void> createService(QJsonObject body);
    QCoro::Task<void> updateService(QString id, QJsonObject body);
    QCoro::Task<void> createPayroll(QJsonObject body);
    QCoro::Task<void> deletePayroll(QString id);
    QCoro::Task<void> createRating(QJsonObject body);
    QCoro::Task<QJsonObject> sendMessage(QString salonId, QJsonObject body,
                                         std::optional<QString> idempotencyKey = std::nullopt);
    QCoro::Task<void> editMessage(QString chatId, QString messageId, QString text);
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId);
    QCoro::Task<void> pinMessage(QString chatId, QString messageId, bool pinned);
    QCoro::Task<void> decideReceipt(QString chatId, QString messageId, QJsonObject body);
    QCoro::Task<void> clearChat(QString chatId, std::optional<QString> client);

    // Requests sent and not yet answered (or failed).
    int inFlight() const { return *m_inFlight; }

private:
    // What a call is beside its method, path, body and query.
    struct CallOptions {
        bool decodeSuccess = true;
        bool isState = false;
        std::optional<QString> idempotencyKey;
    };
    QCoro::Task<ApiResponse> exchange(QByteArray method, ApiPath path, std::optional<QJsonObject> body,
                                      std::optional<ApiQuery> query, CallOptions options);
    QCoro::Task<QJsonObject> object(QByteArray method, ApiPath path, std::optional<QJsonObject> body = std::nullopt);
    // An object, or an empty object for a success without a body.
    QCoro::Task<QJsonObject> objectOrEmpty(QByteArray method, ApiPath path, QJsonObject body,
                                           std::optional<QString> idempotencyKey);
    QCoro::Task<void> none(QByteArray method, ApiPath path, std::optional<QJsonObject> body = std::nullopt);

    QString m_baseUrl;
    QUrl m_base;
    std::optional<QString> m_token;
    std::chrono::milliseconds m_headerTimeout = defaultHeaderTimeout;
    std::chrono::milliseconds m_stateDeadline = defaultStateDeadline;
    std::chrono::milliseconds m_deadline = defaultDeadline;
    qint64 m_stateCap = defaultStateCap;
    qint64 m_cap = defaultCap;
    QNetworkAccessManager* m_client = nullptr;
    // Shared, so a request still counting down never touches a destroyed client.
    std::shared_ptr<int> m_inFlight = std::make_shared<int>(0);
};
