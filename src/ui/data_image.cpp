/*
 * Turns picture texts into shared ImageSource objects, fetches and decodes web pictures, and
 * paints them. dataImage sorts a text by its prefix and remembers the result in the ImageLoader,
 * so equal texts share one source. A data text is decoded on the spot, while a web source stays
 * idle until load() starts a fetch that ends in fetched() and the finished signal. Both routes
 * pass through DataImage::decode and its limits, and PictureLink ties a source to the widget that
 * shows it.
 */
#include "ui/data_image.h"

#include "core/api.h"
#include "ui/ds.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int transferTimeoutMs = 30000;

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == "http"_L1 || scheme == "https"_L1) && !url.host().isEmpty();
}

} // namespace

// Owns the run's sources and the manager that fetches them; goes away with the application.
class ImageLoader : public QObject {
public:
    static ImageLoader* instance()
    {
        // The QPointer turns null when the application deletes the loader, so a later call makes a
        // new one and does not use a dead pointer.
        static QPointer<ImageLoader> loader;
        if (!loader) {
            loader = new ImageLoader;
            if (auto* app = QCoreApplication::instance())
                loader->setParent(app);
        }
        return loader;
    }

    QNetworkAccessManager* manager()
    {
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            m_manager->setCookieJar(new NoCookieJar(m_manager));
            m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        }
        return m_manager;
    }

    // The remembered result for a text: absent, a source, or nullptr for "no picture".
    QHash<QString, ImageSource*> images;

    // A null image leaves the source idle for load() to fetch; a decoded one makes it ready at
    // once.
    ImageSource* make(const QString& text, const QUrl& url, const QImage& image)
    {
        auto* source = new ImageSource(text, this);
        source->m_url = url;
        if (!image.isNull()) {
            source->m_image = image;
            source->m_state = ImageSource::State::ready;
        }
        return source;
    }

private:
    QNetworkAccessManager* m_manager = nullptr;
};

ImageSource::ImageSource(const QString& text, QObject* parent) : QObject(parent), m_text(text) {}

void ImageSource::load()
{
    if (!isWeb() || m_state == State::loading || m_state == State::ready)
        return;
    // An uploads source made before the server base was known has a relative address and ends
    // here.
    if (!isWebAddress(m_url)) {
        m_state = State::failed;
        Q_EMIT finished();
        return;
    }
    m_state = State::loading;
    QNetworkRequest request(m_url);
    // Never the API's manager or headers: pictures go out without the token or cookies.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = ImageLoader::instance()->manager()->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so the bytes received are checked as well.
        // abort() leads to the reply's finished signal, and fetched() then marks the source
        // failed.
        if (received > DataImage::maxBytes || total > DataImage::maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { fetched(reply); });
}

void ImageSource::fetched(QNetworkReply* reply)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    // One byte beyond the limit is read, so that decode() refuses an oversized body instead of
    // getting one cut to a size it would accept.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        image = DataImage::decode(reply->read(DataImage::maxBytes + 1));
    m_image = image;
    m_state = image.isNull() ? State::failed : State::ready;
    Q_EMIT finished();
}

namespace DataImage {

QImage decode(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return {};
    // The limit is process-wide; never raise one that is already stricter.
    const int limit = QImageReader::allocationLimit();
    // Zero means no limit in Qt, so it is replaced too.
    if (limit <= 0 || limit > allocationLimitMb)
        QImageReader::setAllocationLimit(allocationLimitMb);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const auto tooLarge = [](const QSize& size) {
        return size.width() > maxSide || size.height() > maxSide
               || qint64(size.width()) * size.height() > maxPixels;
    };
    // The declared size is tested before the pixels are read. Formats that report none are caught
    // by the second test, after reading. 8192 by 2048 is exactly maxPixels and passes; 8192 by
    // 2049 does not.
    const QSize declared = reader.size();
    if (declared.isValid() && tooLarge(declared))
        return {};
    QImage image = reader.read();
    if (image.isNull() || tooLarge(image.size()))
        return {};
    return image;
}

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
    // "/uploads/%252e%252e/x" turns into "%2e%2e" and then ".." in two passes and fails the
    // segment test below. Text that is still encoded after four passes keeps a percent sign and is
    // refused here.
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

} // namespace DataImage

ImageSource* dataImage(const QString& text)
{
    const bool web = text.startsWith("http"_L1);
    const bool uploads = text.startsWith("/uploads/"_L1);
    const bool data = text.startsWith("data:"_L1);
    if (!web && !uploads && !data)
        return nullptr;
    ImageLoader* loader = ImageLoader::instance();
    // A remembered nullptr counts as known too, so a text that gave no picture is not parsed or
    // decoded again.
    const auto known = loader->images.constFind(text);
    if (known != loader->images.constEnd())
        return *known;

    ImageSource* source = nullptr;
    if (web) {
        const QUrl url(text, QUrl::StrictMode);
        if (isWebAddress(url))
            source = loader->make(text, url, {});
    } else if (uploads) {
        if (DataImage::isSafeUploadsPath(text)) {
            QUrl url(imageBaseUrl() + text, QUrl::TolerantMode);
            // Before the base is known the path stands for itself; such a source never loads.
            if (url.isValid())
                source = loader->make(text, url, {});
        }
    } else {
        const qsizetype comma = text.indexOf(QChar(u','));
        // Checked before decoding, to bound the memory used. With maxBytes at 16777216 the bound
        // is 5592405 * 4 + 4 = 22369624 characters, exactly the padded base64 length of that many
        // bytes.
        if (comma >= 0 && text.size() - comma - 1 <= DataImage::maxBytes / 3 * 4 + 4) {
            const auto decoded = QByteArray::fromBase64Encoding(text.mid(comma + 1).toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) {
                const QImage image = DataImage::decode(*decoded);
                if (!image.isNull())
                    source = loader->make(text, {}, image);
            }
        }
    }
    loader->images.insert(text, source);
    return source;
}

PictureLink::~PictureLink()
{
    // Sources outlive links, so without this the widget of a dropped link would still be
    // repainted.
    QObject::disconnect(m_connection);
}

void PictureLink::setText(const QString& text)
{
    if (text == m_text && m_source) {
        m_source->load(); // a failed fetch is tried again
        return;
    }
    m_text = text;
    QObject::disconnect(m_connection);
    m_source = dataImage(text);
    if (!m_source)
        return;
    QWidget* owner = m_owner;
    // The widget is the context object, so its destruction ends the connection, and the lambda
    // does not depend on the link. Connecting comes before load(), which can emit finished before
    // it returns.
    m_connection = QObject::connect(m_source, &ImageSource::finished, owner, [owner] { owner->update(); });
    m_source->load();
}

QImage PictureLink::image() const
{
    return m_source && m_source->isReady() ? m_source->image() : QImage();
}

void paintCover(QPainter& painter, const QRectF& rect, const QImage& image)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const QSizeF size = image.size();
    // The larger ratio makes the image cover both sides. A 400 by 200 image in a 100 by 100
    // rectangle gives max(0.25, 0.5) = 0.5, so 200 by 200 source pixels are shown, starting at x =
    // 100, y = 0.
    const qreal scale = qMax(rect.width() / size.width(), rect.height() / size.height());
    const QSizeF shown(rect.width() / scale, rect.height() / scale);
    const QRectF sourceRect((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2, shown.width(),
                            shown.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image, sourceRect);
    painter.restore();
}
