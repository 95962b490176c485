/*
 * Turns coordinates into an address and a text into coordinates by asking a geocoding service over
 * HTTP. Both questions run through exchange(), which looks for a kept answer, waits for a turn,
 * sends one request and decodes the JSON; separate readers then pick out the fields. The busy
 * flag, the spacing timer and the turn queue together keep requests apart: the end of a request
 * starts the timer, and its timeout passes the turn on. A refusal by the service starts a pause
 * during which only kept answers are given. Failures come back as nullopt without a reason.
 */
#include "core/geocoder.h"

#include "base/retry_after.h"
#include "core/api.h"
#include "core/reply_deadline.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcorosignal.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A JSON object or list in strict UTF-8; nullopt for anything else.
std::optional<QJsonValue> decode(const QByteArray& raw)
{
    // Checked ahead of the parser, so one bad byte rejects the whole reply instead of depending on
    // how the parser treats it.
    if (!raw.isValidUtf8())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (doc.isObject())
        return QJsonValue(doc.object());
    if (doc.isArray())
        return QJsonValue(doc.array());
    return std::nullopt;
}

// The first non-empty text under the keys, in their order; "" when none. A value that is
// neither text nor null before a match makes the whole reply unreadable (nullopt).
std::optional<QString> pick(const QJsonObject& address, std::initializer_list<QLatin1StringView> keys)
{
    for (const QLatin1StringView key : keys) {
        const QJsonValue v = address.value(key);
        if (v.isString()) {
            if (!v.toString().isEmpty())
                return v.toString();
        } else if (!v.isNull() && !v.isUndefined()) {
            return std::nullopt;
        }
    }
    return QString();
}

// Removes every occurrence, wherever it stands in the text, and trims last because a removal can
// leave blanks at the ends.
QString removeAll(QString text, std::initializer_list<QString> words)
{
    for (const QString& w : words)
        text.remove(w);
    return text.trimmed();
}

std::optional<double> decimal(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

Geocoder::Geocoder(Clock& clock, const QString& baseUrl, QObject* parent)
    : QObject(parent), m_clock(clock), m_baseUrl(baseUrl), m_client(new QNetworkAccessManager(this)),
      m_spacingTimer(clock.createTimer())
{
    // The manager takes ownership of the jar.
    m_client->setCookieJar(new NoCookieJar(m_client));
    m_client->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // A new timer is periodic. Left so, it would go on passing turns while a later request is
    // still running.
    m_spacingTimer->setSingleShot(true);
    connect(m_spacingTimer.get(), &ClockTimer::timeout, this, [this] { turnFree(); });
}

Geocoder::~Geocoder() = default;

QString Geocoder::defaultBaseUrl()
{
    return u"https://nominatim.openstreetmap.org"_s;
}

void Geocoder::setBaseUrl(const QString& url)
{
    m_baseUrl = url;
}

QCoro::Task<std::optional<GeoAddress>> Geocoder::reverse(double lat, double lon)
{
    // Six fixed decimals also decide which answers are shared: 42.8746212 and 42.8746214 both
    // become 42.874621 and so lead to the same kept answer.
    QList<QPair<QString, QString>> query{{u"lat"_s, QString::number(lat, 'f', 6)},
                                         {u"lon"_s, QString::number(lon, 'f', 6)},
                                         {u"format"_s, u"jsonv2"_s},
                                         {u"accept-language"_s, u"ru"_s}};
    const std::optional<QJsonValue> reply = co_await exchange(reverseKind, u"/reverse"_s, query, reverseLimit);
    if (!reply)
        co_return std::nullopt;
    co_return readAddress(*reply);
}

QCoro::Task<std::optional<GeoPoint>> Geocoder::search(QString text)
{
    QList<QPair<QString, QString>> query{{u"q"_s, text}, {u"format"_s, u"json"_s}, {u"limit"_s, u"1"_s}};
    const std::optional<QJsonValue> reply = co_await exchange(searchKind, u"/search"_s, query, searchLimit);
    if (!reply)
        co_return std::nullopt;
    co_return readPosition(*reply);
}

// The path and the query are taken by value, so the coroutine owns them across its suspensions,
// whatever becomes of the caller's variables.
QCoro::Task<std::optional<QJsonValue>> Geocoder::exchange(int kind, QString path, QList<QPair<QString, QString>> query,
                                                          std::chrono::milliseconds limit)
{
    const QUrl base(m_baseUrl.trimmed(), QUrl::StrictMode);
    if (!Api::isAcceptableBase(base))
        co_return std::nullopt;

    // Trailing slashes go because the path begins with one: "/geo/" and "/search" give
    // "/geo/search".
    QString basePath = base.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    // Only the scheme, host, port and path are taken over from the base; a user name, query or
    // fragment in it is not.
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(basePath + path, QUrl::TolerantMode);
    url.setQuery(QString::fromLatin1(percentEncodedQuery(query)), QUrl::TolerantMode);
    // The full encoded address is the key of the kept answers, so a different parameter means a
    // different entry.
    const QString address = url.toString(QUrl::FullyEncoded);
    // Looked up before the pause and the queue: a kept answer costs no request and stays available
    // while the service refuses.
    if (std::optional<QJsonValue> kept = keptAnswer(address))
        co_return kept;
    if (isPaused())
        co_return std::nullopt;

    // Wait for the turn; a newer ask of the same kind takes this one's place.
    m_turns.letGo(kind);
    // An ask waits while a request runs, while the spacing after the last one lasts, or while
    // others are queued ahead of it.
    if (m_busy || m_spacingTimer->isActive() || !m_turns.empty()) {
        const std::shared_ptr<TurnQueue::Waiter> waiter = m_turns.join(kind);
        // Wait gets a plain pointer, so the local shared_ptr has to hold the waiter across the
        // suspension. After a false result the members must not be touched, as the geocoder may no
        // longer exist.
        if (!co_await TurnQueue::Wait(waiter.get()))
            co_return std::nullopt; // replaced, or the geocoder is gone
    }
    m_busy = true;
    if (isPaused()) {
        // Refused while this ask waited: the turn goes on to the next one, which fails alike.
        turnFree();
        co_return std::nullopt;
    }

    QNetworkRequest req(url);
    req.setRawHeader("User-Agent", QByteArray(userAgent.data(), userAgent.size()));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The network cache is left out on both sides; answers are reused only through m_answers, with
    // its own limits on age and number.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply* raw = m_client->get(req);
    // deleteLater is needed because the coroutine may be resumed from within the reply's own
    // finished signal, where deleting it at once would destroy an object still in use. The holder
    // does this on every way out.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    // Declared after the reply's holder, so it is destroyed first, while the reply still exists.
    ReplyDeadline deadline(m_clock, raw, limit);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // never end.
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    // The spacing timer is started before the result is examined, because its timeout is what
    // frees the turn. A return ahead of it would leave m_busy set and later asks waiting.
    deadline.stop();
    // The next request starts a whole spacing after this one ended.
    m_spacingTimer->start(spacing);

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP response arrived, as after a failed connection.
    if (deadline.expired() || !status.isValid())
        co_return std::nullopt;
    if (const int code = status.toInt(); code == 429 || code == 403) {
        const QDateTime now = m_clock.now();
        const QDateTime until = now.addMSecs(retry_after::pauseMs(raw->rawHeader("Retry-After"), now));
        // A new refusal can lengthen the pause but not shorten it.
        if (!m_pausedUntil.isValid() || until > m_pausedUntil)
            m_pausedUntil = until;
        co_return std::nullopt;
    }
    // Beyond a refusal the status is not looked at: the body is read whatever it is. Only answers
    // of 200 are kept.
    std::optional<QJsonValue> value = decode(raw->readAll());
    // A JSON body sent with status 500 still reaches the caller, but is asked for anew next time.
    if (value && status.toInt() == 200)
        keepAnswer(address, *value);
    co_return value;
}

bool Geocoder::isPaused() const
{
    return m_pausedUntil.isValid() && m_clock.now() < m_pausedUntil;
}

void Geocoder::turnFree()
{
    // A true result keeps the geocoder busy, so new asks queue up; a false one lets the next ask
    // go ahead at once.
    m_busy = m_turns.passTurn();
}

std::optional<QJsonValue> Geocoder::keptAnswer(const QString& url) const
{
    const auto it = m_answers.constFind(url);
    // An answer exactly keptFor old is already too old. It stays in the table until it is
    // overwritten or pushed out.
    if (it == m_answers.cend() || it->at.msecsTo(m_clock.now()) >= std::chrono::milliseconds(keptFor).count())
        return std::nullopt;
    return it->value;
}

void Geocoder::keepAnswer(const QString& url, const QJsonValue& value)
{
    // Renewing an answer for a known address does not enlarge the table, so nothing has to leave
    // for it.
    if (m_answers.size() >= keptAnswers && !m_answers.contains(url)) {
        // The oldest goes.
        auto oldest = m_answers.begin();
        for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
            if (it->at < oldest->at)
                oldest = it;
        }
        m_answers.erase(oldest);
    }
    m_answers.insert(url, Answer{m_clock.now(), value});
}

std::optional<GeoAddress> Geocoder::readAddress(const QJsonValue& reply)
{
    if (!reply.isObject())
        return std::nullopt;
    const QJsonValue addressValue = reply.toObject().value("address"_L1);
    if (!addressValue.isObject())
        return std::nullopt; // absent (nothing found) or of the wrong kind
    const QJsonObject address = addressValue.toObject();

    const auto road = pick(address, {"road"_L1, "pedestrian"_L1, "neighbourhood"_L1});
    const auto house = pick(address, {"house_number"_L1});
    const auto city = pick(address, {"city"_L1, "town"_L1, "village"_L1});
    const auto district = pick(address, {"city_district"_L1, "suburb"_L1, "district"_L1});
    // A missing part is an empty text and passes; only a value of the wrong type rejects the
    // address.
    if (!road || !house || !city || !district)
        return std::nullopt;

    QStringList parts;
    if (!road->isEmpty())
        parts.append(tidyStreet(*road));
    if (!house->isEmpty())
        parts.append(*house);

    GeoAddress out;
    // A road "улица Киевская" with house "12" gives "ул. Киевская, 12"; when one of them is
    // missing, no comma is left over.
    out.street = parts.join(u", "_s);
    out.city = removeAll(*city, {u"город "_s, u"г. "_s, u"село "_s});
    out.district = removeAll(*district, {u" район"_s});
    return out;
}

std::optional<GeoPoint> Geocoder::readPosition(const QJsonValue& reply)
{
    if (!reply.isArray())
        return std::nullopt;
    const QJsonArray list = reply.toArray();
    if (list.isEmpty() || !list.first().isObject())
        return std::nullopt;
    const QJsonObject first = list.first().toObject();
    const auto lat = decimal(first.value("lat"_L1));
    const auto lon = decimal(first.value("lon"_L1));
    // Both coordinates are required; half a position is treated as no result.
    if (!lat || !lon)
        return std::nullopt;
    return GeoPoint{*lat, *lon};
}

QString Geocoder::tidyStreet(const QString& street)
{
    static const std::array<std::pair<QString, QString>, 4> words{{
        {u"улица"_s, u"ул."_s},
        {u"проспект"_s, u"пр."_s},
        {u"переулок"_s, u"пер."_s},
        {u"бульвар"_s, u"бул."_s},
    }};
    for (const auto& [word, abbreviation] : words) {
        // "Киевская улица" becomes "ул. Киевская". The blank is part of the match, so a longer
        // word that merely ends in the same letters is left alone, and so is a street that
        // consists of the word by itself.
        if (street.endsWith(u' ' + word))
            return abbreviation + u' ' + street.chopped(word.size() + 1);
        if (street.startsWith(word + u' '))
            return abbreviation + u' ' + street.mid(word.size() + 1);
    }
    return street;
}
