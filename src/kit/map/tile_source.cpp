/*
 * Turns the tile lists handed in by views into requests and decoded pictures. A list lands in
 * m_wants and queues a pump, which picks tiles and starts requests; a good answer goes from
 * fetched() through decode() to decoded(), which emits tileArrived(). On the way the tile's key
 * moves from m_loading to m_decoding, and a failure leaves it in m_missing with its time. These
 * tables hold wrapped keys, so a key has to be wrapped before it is looked up. The pictures
 * themselves are held by Pictures, under a prefix that changes with the template.
 */
#include "kit/map/tile_source.h"

#include "base/no_cookie_jar.h"
#include "base/retry_after.h"
#include "base/web_address.h"
#include "kit/map/outside_request.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtNetwork/QAbstractNetworkCache>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkDiskCache>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {

// Every source and every template of one gets names of its own in the shared picture cache.
QString newKeyPrefix()
{
    // The counter is raised before use, so the first prefix is tile:1: and the next tile:2:.
    static quint64 next = 0;
    return u"tile:"_s + QString::number(++next) + u':';
}

} // namespace

namespace {
QString& sharedTemplateText()
{
    static QString text = QString(TileSource::defaultTemplate);
    return text;
}
} // namespace

void TileSource::setSharedTemplate(const QString& urlTemplate)
{
    // Stores the text and nothing more; a source that already exists takes it up at the next call
    // of shared().
    sharedTemplateText() = urlTemplate;
}

QString TileSource::sharedTemplate()
{
    return sharedTemplateText();
}

TileSource* TileSource::shared()
{
    // The application deletes the source as its child, and the guarded pointer then reads null
    // instead of dangling.
    static QPointer<TileSource> source;
    const QString wanted = sharedTemplateText();
    if (!source) {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!dir.isEmpty())
            dir += u"/map-tiles"_s;
        source = new TileSource(wanted, dir);
        if (auto* app = QCoreApplication::instance())
            source->setParent(app);
    } else if (source->urlTemplate() != wanted) {
        source->setUrlTemplate(wanted);
    }
    return source;
}

TileSource::TileSource(const QString& urlTemplate, const QString& cacheDir, QObject* parent)
    : QObject(parent), m_template(urlTemplate), m_client(new QNetworkAccessManager(this)), m_keyPrefix(newKeyPrefix())
{
    m_client->setCookieJar(new NoCookieJar(m_client));
    // A redirect to another scheme, host or port ends the reply with an error, so fetched() counts
    // the tile as missing.
    m_client->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    if (!cacheDir.isEmpty() && QDir().mkpath(cacheDir)) {
        auto* cache = new QNetworkDiskCache(m_client);
        cache->setCacheDirectory(cacheDir);
        cache->setMaximumCacheSize(diskCacheBytes);
        m_client->setCache(cache);
    }
    m_clock.start();
    m_pauseTimer = new QTimer(this);
    m_pauseTimer->setSingleShot(true);
    // A coarse timer may fire some percent early, and pump() would then find the pause still on
    // and have to wait again.
    m_pauseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pauseTimer, &QTimer::timeout, this, [this] { schedulePump(); });
}

TileSource::~TileSource()
{
    for (QNetworkReply* reply : std::as_const(m_loading)) {
        // abort() emits finished() at once; without the disconnect, fetched() would run and change
        // m_loading in the middle of this loop.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TileSource::setUrlTemplate(const QString& urlTemplate)
{
    if (urlTemplate == m_template)
        return;
    m_template = urlTemplate;
    // With a new prefix the old template's pictures are no longer found. Clearing m_missing below
    // lets tiles that failed before be tried at the new address without waiting.
    m_keyPrefix = newKeyPrefix();
    // Tiles on their way belong to the old template.
    for (QNetworkReply* reply : std::as_const(m_loading)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_loading.clear();
    m_decoding.clear();
    m_fetchedFrom.clear();
    m_missing.clear();
    schedulePump();
}

std::optional<QUrl> TileSource::tileUrl(const QString& urlTemplate, const TileKey& key)
{
    // The key has to be wrapped already: column 8 of level 3 is refused here, although it shows
    // the same place as column 0.
    if (!key.isValid())
        return std::nullopt;
    const QString t = urlTemplate.trimmed();
    if (!t.contains("{z}"_L1) || !t.contains("{x}"_L1) || !t.contains("{y}"_L1))
        return std::nullopt;
    QString text = t;
    // For level 3, column 5, row 2, {z}/{x}/{y}{r}.png becomes 3/5/2.png. {r} is optional, so it
    // is not checked above.
    text.replace("{z}"_L1, QString::number(key.z))
        .replace("{x}"_L1, QString::number(key.x))
        .replace("{y}"_L1, QString::number(key.y))
        .replace("{r}"_L1, QString()); // no retina variant
    const QUrl url(text, QUrl::StrictMode);
    if (!isAcceptableBase(url))
        return std::nullopt;
    return url;
}

QString TileSource::pictureKey(const TileKey& key) const
{
    // Columns -1 and 7 of level 3 therefore share one picture, with a key such as tile:1:3/7/2.
    const TileKey k = key.wrapped();
    return m_keyPrefix + QString::number(k.z) + u'/' + QString::number(k.x) + u'/' + QString::number(k.y);
}

PictureTarget TileSource::pictureTarget()
{
    return PictureTarget{QSize(WebMercator::tileSize, WebMercator::tileSize), PictureFit::cover, 1};
}

TileSource::State TileSource::state(const TileKey& key) const
{
    const TileKey k = key.wrapped();
    if (m_loading.contains(k) || m_decoding.count(k))
        return State::loading;
    if (!pixmap(k).isNull())
        return State::ready;
    // The age of the entry is not looked at, so a tile stays missing past retryAfterMs until a new
    // try removes it.
    if (m_missing.contains(k))
        return State::missing;
    return State::absent;
}

QPixmap TileSource::pixmap(const TileKey& key) const
{
    return Pictures::find(pictureKey(key), pictureTarget()).pixmap;
}

void TileSource::want(QObject* view, const QList<TileKey>& tiles)
{
    if (!view)
        return;
    for (Wants& w : m_wants) {
        if (w.view == view) {
            w.tiles = tiles;
            schedulePump();
            return;
        }
    }
    m_wants.append({QPointer<QObject>(view), tiles});
    // The captured pointer is only compared, not followed, since the view is being destroyed when
    // this runs.
    connect(view, &QObject::destroyed, this, [this, view] { forget(view); });
    schedulePump();
}

void TileSource::forget(QObject* view)
{
    for (qsizetype i = m_wants.size() - 1; i >= 0; --i) {
        // A QPointer is already null when destroyed() is emitted, so comparing with the view alone
        // would not find its entry.
        if (!m_wants[i].view || m_wants[i].view == view)
            m_wants.removeAt(i);
    }
}

void TileSource::insert(const TileKey& key, QByteArray encoded)
{
    const TileKey k = key.wrapped();
    if (!k.isValid())
        return;
    m_missing.remove(k);
    decode(k, std::move(encoded));
}

void TileSource::schedulePump()
{
    // Requests start from the event loop, so a connection that has just answered is free again and
    // is used for the next tile instead of a new one.
    if (m_pumpQueued)
        return;
    m_pumpQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the run, so a call made during pump(), say from a slot of tileArrived(),
        // queues another run.
        m_pumpQueued = false;
        pump();
    });
}

void TileSource::pump()
{
    // With 300 ms of the pause left the timer gets 301, so it fires after the end and not just
    // before it.
    if (isPaused()) {
        // Asked again when the pause is over.
        if (!m_pauseTimer->isActive())
            m_pauseTimer->start(int(m_pausedUntil - m_clock.elapsed()) + 1);
        return;
    }
    if (m_loading.size() >= maxRequests)
        return;
    // Round by round: each view's most wanted tile first, then each one's next.
    qsizetype longest = 0;
    for (const Wants& w : std::as_const(m_wants))
        longest = qMax(longest, w.tiles.size());
    // With view A wanting a1, a2 and view B wanting b1, the two free slots go to a1 and b1; a2
    // waits for a later pump.
    for (qsizetype i = 0; i < longest && m_loading.size() < maxRequests; ++i) {
        for (const Wants& w : std::as_const(m_wants)) {
            if (!w.view || i >= w.tiles.size())
                continue;
            const TileKey k = w.tiles.at(i).wrapped();
            // fetch() enters a tile in m_loading at once, so a tile wanted by two views is
            // requested once.
            if (m_loading.contains(k) || m_decoding.count(k) || recentlyMissing(k) || !pixmap(k).isNull())
                continue;
            const std::optional<QUrl> url = tileUrl(m_template, k);
            if (!url) {
                // A row outside the level ends up here; the mark keeps every following pump from
                // trying it again.
                markMissing(k);
                continue;
            }
            fetch(k, *url);
            if (m_loading.size() >= maxRequests)
                break;
        }
    }
}

void TileSource::fetch(const TileKey& key, const QUrl& url)
{
    m_missing.remove(key);
    QNetworkRequest request = outsideRequest(url, userAgent);
    // The disk cache answers while its copy is fresh and revalidates a stale one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = m_client->get(request);
    m_loading.insert(key, reply);
    // The total is -1 when the server states no length, so the bytes received are checked too. The
    // abort reaches fetched() as an error.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxTileBytes || total > maxTileBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { fetched(key, reply); });
}

void TileSource::fetched(const TileKey& key, QNetworkReply* reply)
{
    reply->deleteLater();
    if (m_loading.value(key) == reply)
        m_loading.remove(key);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The pause is set before the queued pump runs, so the slot just freed is not filled while the
    // server wants quiet.
    if (status == 429 || status == 403 || status == 418)
        pause(reply);
    schedulePump();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        dropCached(reply->url());
        markMissing(key);
        return;
    }
    // One byte past the limit is enough to tell: 2097152 bytes pass, 2097153 do not.
    QByteArray bytes = reply->read(maxTileBytes + 1);
    if (bytes.size() > maxTileBytes) {
        dropCached(reply->url());
        markMissing(key);
        return;
    }
    // The reply may be gone when decoding ends, and decoded() needs the address to drop a bad
    // picture from the disk cache.
    m_fetchedFrom.insert(key, reply->url());
    decode(key, std::move(bytes));
}

// Assigning over an entry drops the earlier request and its answer, so the bytes given last for a
// key win.
void TileSource::decode(const TileKey& key, QByteArray bytes)
{
    // Answered on a later turn, and only while the request is kept here.
    m_decoding[key] = Pictures::decode(pictureKey(key), std::move(bytes), pictureTarget(),
                                       [this, key](const Picture& picture) { decoded(key, picture); });
}

void TileSource::decoded(const TileKey& key, const Picture& picture)
{
    m_decoding.erase(key);
    // Tiles put in through insert() have no address; take() then gives an empty one, which
    // dropCached() ignores.
    const QUrl from = m_fetchedFrom.take(key);
    if (picture.isNull()) {
        dropCached(from);
        markMissing(key);
        return;
    }
    m_missing.remove(key);
    Q_EMIT tileArrived(key);
}

void TileSource::dropCached(const QUrl& url)
{
    if (QAbstractNetworkCache* cache = m_client->cache(); cache && url.isValid())
        cache->remove(url);
}

bool TileSource::isPaused() const
{
    return m_pausedUntil >= 0 && m_clock.elapsed() < m_pausedUntil;
}

void TileSource::pause(const QNetworkReply* reply)
{
    const qint64 wait = retry_after::pauseMs(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
    const qint64 until = m_clock.elapsed() + wait;
    // The later end wins: with a pause until 15000, an answer at 11000 asking for 2000 ms changes
    // nothing.
    if (until <= m_pausedUntil)
        return;
    m_pausedUntil = until;
    m_pauseTimer->start(int(wait));
}

void TileSource::markMissing(const TileKey& key)
{
    // A long run over many places keeps this small: past a few thousand it starts afresh.
    if (m_missing.size() > 4096)
        m_missing.clear();
    m_missing.insert(key, m_clock.elapsed());
    Q_EMIT tileArrived(key);
}

bool TileSource::recentlyMissing(const TileKey& key) const
{
    const auto it = m_missing.constFind(key);
    // A failure at 5000 holds the tile back until the clock reads 65000.
    return it != m_missing.cend() && m_clock.elapsed() - *it < retryAfterMs;
}
