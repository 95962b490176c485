#pragma once

// Map tiles from a tile address template, fetched the way public tile services ask: a network
// client of their own with the map's User-Agent and nothing else (no token, no cookies), at most two
// requests at a time, and a bounded disk cache that follows the server's caching headers. Tiles are
// decoded off the event loop and kept in memory by the kit's picture pipeline (Pictures), in its one
// bounded cache. Only the tiles that some view wants now are requested.

#include "kit/map/web_mercator.h"
#include "kit/pictures/picture_cache.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QLatin1StringView>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QPixmap>

#include <optional>
#include <unordered_map>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class TileSource : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1StringView userAgent{"UlvoMap/1.0 (jor.kestravon)"};
    // Requests in flight at once (and so connections to the tile host).
    static constexpr int maxRequests = 2;
    static constexpr qint64 diskCacheBytes = 64LL * 1024 * 1024;
    static constexpr int transferTimeoutMs = 15000;
    // Encoded tiles larger than this are not tiles.
    static constexpr qint64 maxTileBytes = 2 * 1024 * 1024;
    // A tile that could not be loaded is asked for again only after this long.
    static constexpr qint64 retryAfterMs = 60000;
    // After a 429, 403 or 418 every request waits for the server's Retry-After (base/retry_after.h).

    // The public OpenStreetMap tile service.
    static constexpr QLatin1StringView defaultTemplate{"https://tile.openstreetmap.org/{z}/{x}/{y}.png"};

    // The run's source: the shared template (the app sets it from its map settings), the disk
    // cache in the app's cache folder. Created on first use and owned by the application.
    static TileSource* shared();
    static void setSharedTemplate(const QString& urlTemplate);
    static QString sharedTemplate();

    // An empty cache folder keeps tiles in memory only.
    explicit TileSource(const QString& urlTemplate, const QString& cacheDir = {}, QObject* parent = nullptr);
    ~TileSource() override;

    QString urlTemplate() const { return m_template; }
    // A new template forgets every tile of the old one (they age out of the picture cache).
    void setUrlTemplate(const QString& urlTemplate);
    // The address of a tile, or none for a tile outside its level or a template that is not https
    // (plain http only on a loopback host) or lacks {z}, {x} or {y}.
    static std::optional<QUrl> tileUrl(const QString& urlTemplate, const TileKey& key);

    enum class State { absent, loading, ready, missing };
    // Columns are wrapped into the level before looking.
    State state(const TileKey& key) const;
    // The picture of a tile in memory, else a null pixmap; it counts as used now.
    QPixmap pixmap(const TileKey& key) const;
    // Where a tile's picture is kept in the picture cache.
    QString pictureKey(const TileKey& key) const;
    // What every tile picture is made into: 256 × 256 device pixels, whatever the server sent.
    static PictureTarget pictureTarget();

    // The tiles a view wants now, most wanted first, replacing what it wanted before. Only wanted
    // tiles are requested; tiles nobody wants any more stay unrequested. The view is forgotten when
    // it is destroyed.
    void want(QObject* view, const QList<TileKey>& tiles);
    void forget(QObject* view);

    // Puts a tile's encoded picture in as if it had been fetched (pre-rendered tiles): decoded the
    // same way, then tileArrived().
    void insert(const TileKey& key, QByteArray encoded);

    int requestsInFlight() const { return int(m_loading.size()); }
    int decodesPending() const { return int(m_decoding.size()); }
    // The server asked for a pause: no request goes until it ends.
    bool isPaused() const;

Q_SIGNALS:
    // A tile was loaded or put in (ready), or failed (missing).
    void tileArrived(const TileKey& key);

private:
    void schedulePump();
    void pump();
    void fetch(const TileKey& key, const QUrl& url);
    void fetched(const TileKey& key, QNetworkReply* reply);
    void decode(const TileKey& key, QByteArray bytes);
    void decoded(const TileKey& key, const Picture& picture);
    void markMissing(const TileKey& key);
    bool recentlyMissing(const TileKey& key) const;
    void pause(const QNetworkReply* reply);
    // What the disk cache keeps of a tile that turned out not to be one goes.
    void dropCached(const QUrl& url);

    QString m_template;
    QNetworkAccessManager* m_client;
    // The picture cache's names for this source's tiles start with it; a new template gets a new one.
    QString m_keyPrefix;
    QHash<TileKey, QNetworkReply*> m_loading;
    struct KeyHash {
        size_t operator()(const TileKey& k) const noexcept { return qHash(k); }
    };
    // Dropping a request drops its answer.
    std::unordered_map<TileKey, PictureRequest, KeyHash> m_decoding;
    QHash<TileKey, qint64> m_missing; // when it failed, on m_clock
    QHash<TileKey, QUrl> m_fetchedFrom; // where the tiles being decoded came from
    qint64 m_pausedUntil = -1;          // on m_clock
    QTimer* m_pauseTimer = nullptr;
    struct Wants {
        QPointer<QObject> view;
        QList<TileKey> tiles;
    };
    QList<Wants> m_wants;
    QElapsedTimer m_clock;
    bool m_pumpQueued = false;
};
