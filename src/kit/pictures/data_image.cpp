#include "kit/pictures/data_image.h"

#include "base/no_cookie_jar.h"
#include "kit/ds.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QWidget>

#include <array>
#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int transferTimeoutMs = 30000;

std::atomic<qint64> fetchDeadlineMs{DataImage::fetchDeadline.count()};

// What a data text is remembered under: its length and two hashes of it with seeds of this run,
// so a text of megabytes is never kept for looking it up.
QString dataLookup(const QString& text)
{
    static const std::array<size_t, 2> seeds{size_t(QRandomGenerator::system()->generate64()),
                                             size_t(QRandomGenerator::system()->generate64())};
    return u"data:%1:%2:%3"_s.arg(QString::number(text.size()), QString::number(qHash(QStringView(text), seeds[0]), 16),
                                  QString::number(qHash(QStringView(text), seeds[1]), 16));
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == "http"_L1 || scheme == "https"_L1) && !url.host().isEmpty();
}

// The picture bytes of a data text: the Base64 after the first comma; empty when it does not decode.
QByteArray dataBytes(const QString& text)
{
    const qsizetype comma = text.indexOf(QChar(u','));
    if (comma < 0)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(QStringView(text).mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

// Fetches picture bytes on a thread of its own, so that taking a large body in never holds up the
// event loop. Lives on that thread; its manager is made there.
class PictureFetcher : public QObject {
public:
    explicit PictureFetcher(QObject* results) : m_results(results) {}

    // On the fetch thread. The bytes go to ImageLoader::fetched (empty when there are none).
    void fetch(quint64 id, const QUrl& url);

private:
    QNetworkAccessManager* manager()
    {
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            m_manager->setCookieJar(new NoCookieJar(m_manager));
            m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        }
        return m_manager;
    }

    QObject* m_results; // the loader, which outlives this thread
    QNetworkAccessManager* m_manager = nullptr;
};

// Owns the run's sources and the thread that fetches them; goes away with the application.
class ImageLoader : public QObject {
public:
    static ImageLoader* instance()
    {
        static QPointer<ImageLoader> loader;
        if (!loader) {
            loader = new ImageLoader;
            if (auto* app = QCoreApplication::instance())
                loader->setParent(app);
        }
        return loader;
    }

    ~ImageLoader() override
    {
        if (m_thread) {
            m_thread->quit();
            m_thread->wait();
        }
    }

    // The remembered result for a text: absent, a source, or nullptr for "no picture".
    QHash<QString, std::optional<ImageSource*>> images;

    // The texts looked up last, found again by the identity of their characters: a data text of
    // megabytes, shown by several controls, is then hashed only once. A text is kept here only
    // while something else holds it too.
    struct Recent {
        QString text; // holds the characters, so they cannot be reused for another text
        ImageSource* source = nullptr;
    };
    std::array<Recent, 8> recent;
    int nextRecent = 0;

    const Recent* findRecent(const QString& text)
    {
        for (Recent& r : recent) {
            if (r.text.isDetached())
                r = {}; // nobody else shows it any more
            else if (r.text.constData() == text.constData() && r.text.size() == text.size())
                return &r;
        }
        return nullptr;
    }
    // From now on the text gives `source` instead of `was`.
    void remember(const QString& lookup, ImageSource* source, const ImageSource* was)
    {
        images.insert(lookup, source);
        for (Recent& r : recent)
            if (r.source == was)
                r = {};
    }
    void keepRecent(const QString& text, ImageSource* source)
    {
        for (Recent& r : recent)
            if (r.text == text)
                r = {};
        recent[nextRecent] = {text, source};
        nextRecent = (nextRecent + 1) % int(recent.size());
    }

    ImageSource* make(const QString& text, const QString& lookup, const QUrl& url)
    {
        auto* source = new ImageSource(text, lookup, u"picture:%1"_s.arg(++m_serial), this);
        source->m_url = url;
        return source;
    }

    void fetch(ImageSource* source)
    {
        if (!m_thread) {
            m_thread = new QThread(this);
            m_thread->setObjectName(u"picture fetches"_s);
            m_fetcher = new PictureFetcher(this);
            m_fetcher->moveToThread(m_thread);
            connect(m_thread, &QThread::finished, m_fetcher, &QObject::deleteLater);
            m_thread->start();
        }
        const quint64 id = ++m_fetchSerial;
        m_fetching.insert(id, source);
        QMetaObject::invokeMethod(
            m_fetcher, [fetcher = m_fetcher, id, url = source->url()] { fetcher->fetch(id, url); },
            Qt::QueuedConnection);
    }

    void fetched(quint64 id, const QByteArray& bytes)
    {
        if (const QPointer<ImageSource> source = m_fetching.take(id))
            source->fetched(bytes);
    }

private:
    QThread* m_thread = nullptr;
    PictureFetcher* m_fetcher = nullptr;
    QHash<quint64, QPointer<ImageSource>> m_fetching;
    quint64 m_serial = 0;
    quint64 m_fetchSerial = 0;
};

void PictureFetcher::fetch(quint64 id, const QUrl& url)
{
    QNetworkRequest request(url);
    // Never the API's manager or headers: pictures go out without the token or cookies.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = manager()->get(request);
    // However slowly the bytes come, the fetch ends by its deadline.
    QTimer::singleShot(std::chrono::milliseconds(fetchDeadlineMs.load()), reply, [reply] { reply->abort(); });
    auto body = std::make_shared<QByteArray>();
    const auto take = [reply, body] {
        body->append(reply->read(qMax<qint64>(0, DataImage::maxBytes + 1 - body->size())));
        if (body->size() > DataImage::maxBytes)
            reply->abort();
    };
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > DataImage::maxBytes || total > DataImage::maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > 0 && length <= DataImage::maxBytes)
            body->reserve(length);
    });
    connect(reply, &QNetworkReply::readyRead, reply, take);
    connect(reply, &QNetworkReply::finished, reply, [this, reply, body, take, id] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QByteArray bytes;
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            take();
            if (body->size() <= DataImage::maxBytes)
                bytes = std::move(*body);
        }
        auto* loader = static_cast<ImageLoader*>(m_results);
        QMetaObject::invokeMethod(
            loader, [loader, id, bytes = std::move(bytes)] { loader->fetched(id, bytes); }, Qt::QueuedConnection);
    });
}

ImageSource::ImageSource(const QString& text, const QString& lookup, const QString& key, QObject* parent)
    : QObject(parent), m_text(text), m_lookup(lookup), m_key(key)
{
}

void ImageSource::load()
{
    if (!isWeb() || m_state == State::loading)
        return;
    if (m_state == State::ready && !Pictures::keptBytes(m_key).isEmpty())
        return;
    if (!isWebAddress(m_url)) {
        m_state = State::failed;
        Q_EMIT finished();
        return;
    }
    m_state = State::loading;
    ImageLoader::instance()->fetch(this);
}

void ImageSource::fetched(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        m_state = State::failed;
        Q_EMIT finished();
        return;
    }
    // Kept for sizes asked later while the cache has room; the controls waiting now take them
    // from m_fresh whatever the cache keeps.
    m_state = State::ready;
    Pictures::keepBytes(m_key, bytes);
    m_fresh = bytes;
    Q_EMIT finished();
    m_fresh.clear();
}

PictureRequest ImageSource::request(const PictureTarget& target, Pictures::Done done, const QString& dataText)
{
    if (m_state == State::failed)
        return {};
    auto told = [self = QPointer<ImageSource>(this), done = std::move(done)](const Picture& picture) {
        if (done)
            done(picture);
        if (self)
            self->learnt(picture);
    };
    if (!isWeb()) {
        if (m_state == State::idle)
            m_state = State::loading;
        return Pictures::decodeWith(m_key, [text = dataText] { return dataBytes(text); }, target, std::move(told));
    }
    QByteArray bytes = m_fresh.isEmpty() ? Pictures::keptBytes(m_key) : m_fresh;
    if (bytes.isEmpty()) {
        load();
        return {};
    }
    return Pictures::decode(m_key, std::move(bytes), target, std::move(told));
}

void ImageSource::learnt(const Picture& picture)
{
    if (!picture.isNull()) {
        m_ownSize = picture.ownSize;
        m_state = State::ready;
        return;
    }
    if (m_state == State::failed)
        return;
    m_state = State::failed;
    Pictures::forget(m_key);
    // A data text that failed keeps giving nothing; a web picture is fetched again when next shown.
    if (!isWeb())
        ImageLoader::instance()->remember(m_lookup, nullptr, this);
    Q_EMIT finished();
}

namespace DataImage {

bool isSafeUploadsPath(const QString& path)
{
    QString p = path.left(path.indexOf(QRegularExpression(u"[?#]"_s)));
    // Undo any layering of percent-encoding a server might decode again.
    for (int i = 0; i < 4; ++i) {
        const QString decoded = QUrl::fromPercentEncoding(p.toUtf8());
        if (decoded == p)
            break;
        p = decoded;
    }
    if (p.contains(QChar(u'%')) || p.contains(QChar(u'\\')) || p.contains(QChar(0)))
        return false;
    if (!p.startsWith("/uploads/"_L1))
        return false;
    const QStringList segments = p.split(QChar(u'/'));
    for (const QString& s : segments)
        if (s == "."_L1 || s == ".."_L1)
            return false;
    return true;
}

void setFetchDeadline(std::chrono::milliseconds deadline)
{
    fetchDeadlineMs = deadline.count() > 0 ? deadline.count() : fetchDeadline.count();
}

} // namespace DataImage

ImageSource* dataImage(const QString& text)
{
    const bool web = text.startsWith("http"_L1);
    const bool uploads = text.startsWith("/uploads/"_L1);
    const bool data = text.startsWith("data:"_L1);
    if (!web && !uploads && !data)
        return nullptr;
    // Too long to be a picture within the limits: refused before any lookup, and not kept.
    if (data && text.size() > DataImage::maxBytes / 3 * 4 + 64)
        return nullptr;
    ImageLoader* loader = ImageLoader::instance();
    if (const ImageLoader::Recent* recent = loader->findRecent(text))
        return recent->source;
    // A data text is looked up by a digest; hashing a long one costs about a millisecond.
    const QString lookup = data ? dataLookup(text) : text;
    std::optional<ImageSource*>& slot = loader->images[lookup];
    if (slot) {
        loader->keepRecent(text, *slot);
        return *slot;
    }

    ImageSource* source = nullptr;
    if (web) {
        const QUrl url(text, QUrl::StrictMode);
        if (isWebAddress(url))
            source = loader->make(text, lookup, url);
    } else if (uploads) {
        if (DataImage::isSafeUploadsPath(text)) {
            QUrl url(imageBaseUrl() + text, QUrl::TolerantMode);
            // Before the base is known the path stands for itself; such a source never loads.
            if (url.isValid())
                source = loader->make(text, lookup, url);
        }
    } else {
        // The Base64 and the picture are checked when first decoded, off the event loop.
        const qsizetype comma = text.indexOf(QChar(u','));
        const qsizetype payload = comma < 0 ? 0 : text.size() - comma - 1;
        if (payload > 0 && payload <= DataImage::maxBytes / 3 * 4 + 4)
            source = loader->make(QString(), lookup, {});
    }
    slot = source;
    loader->keepRecent(text, source);
    return source;
}

PictureLink::~PictureLink()
{
    QObject::disconnect(m_connection);
}

void PictureLink::setText(const QString& text)
{
    if (text == m_text && m_source) {
        if (m_source->state() == ImageSource::State::failed)
            m_source->load(); // a failed fetch is tried again
        ask();
        return;
    }
    m_text = text;
    QObject::disconnect(m_connection);
    m_request.reset();
    m_shown = {};
    m_shownTarget = {};
    m_source = dataImage(text);
    if (m_source) {
        m_connection = QObject::connect(m_source, &ImageSource::finished, m_owner, [this] { sourceFinished(); });
        // Fetched at once, before the box is known; a failed fetch is tried again. Bytes evicted
        // since are fetched again only for a size that is not cached.
        const ImageSource::State state = m_source->state();
        if (state == ImageSource::State::idle || state == ImageSource::State::failed)
            m_source->load();
    }
    ask();
}

void PictureLink::setBox(const QSizeF& box)
{
    if (box == m_box)
        return;
    m_box = box;
    ask();
}

QPixmap PictureLink::pixmap()
{
    if (!m_target.isNull() && !qFuzzyCompare(m_owner->devicePixelRatioF(), m_target.dpr))
        ask();
    return m_shown.pixmap;
}

QSize PictureLink::ownSize() const
{
    if (m_shown.ownSize.isValid())
        return m_shown.ownSize;
    return m_source ? m_source->ownSize() : QSize();
}

void PictureLink::ask()
{
    m_target = m_source && !m_box.isEmpty() ? PictureTarget::forBox(m_box, m_owner->devicePixelRatioF(), m_fit)
                                            : PictureTarget{};
    if (m_target.isNull()) {
        // Nothing to show it in: let go of the picture too (the cache may keep it).
        m_request.reset();
        m_shown = {};
        m_shownTarget = {};
        return;
    }
    if (!m_shown.isNull() && m_shownTarget == m_target) {
        m_request.reset();
        return;
    }
    if (m_request && m_requested == m_target)
        return;
    const Picture cached = Pictures::find(m_source->key(), m_target);
    if (!cached.isNull()) {
        m_request.reset();
        m_shown = cached;
        m_shownTarget = m_target;
        m_owner->update();
        return;
    }
    m_requested = m_target;
    m_request =
        m_source->request(m_target, [this, target = m_target](const Picture& p) { arrived(target, p); }, m_text);
}

void PictureLink::arrived(const PictureTarget& target, const Picture& picture)
{
    if (target != m_target)
        return;
    m_shown = picture;
    m_shownTarget = picture.isNull() ? PictureTarget{} : target;
    m_owner->update();
}

void PictureLink::sourceFinished()
{
    if (m_source && m_source->state() == ImageSource::State::failed) {
        m_request.reset();
        m_shown = {};
        m_shownTarget = {};
        m_owner->update();
        return;
    }
    ask(); // the bytes are here: have the picture made
}

void paintCover(QPainter& painter, const QRectF& rect, const QPixmap& pixmap)
{
    if (pixmap.isNull() || rect.isEmpty())
        return;
    const QSizeF size = pixmap.deviceIndependentSize();
    if (qAbs(size.width() - rect.width()) < 0.01 && qAbs(size.height() - rect.height()) < 0.01) {
        painter.drawPixmap(rect.topLeft(), pixmap);
        return;
    }
    const qreal scale = qMax(rect.width() / size.width(), rect.height() / size.height());
    const QSizeF shown(rect.width() / scale * pixmap.devicePixelRatio(),
                       rect.height() / scale * pixmap.devicePixelRatio());
    const QRectF sourceRect((pixmap.width() - shown.width()) / 2, (pixmap.height() - shown.height()) / 2,
                            shown.width(), shown.height());
    painter.drawPixmap(rect, pixmap, sourceRect);
}
