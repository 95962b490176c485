#pragma once

// Picture sources from picture texts: a web address, a "/uploads/" path on the API server, or a
// whole picture inlined as a "data:" text. Each text is turned into a source once and remembered
// for the run; web pictures are fetched without the token on a manager of their own, one fetch per
// address however many controls show it.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

class QWidget;

class ImageSource : public QObject {
    Q_OBJECT
public:
    enum class State {
        idle,    // a web picture not asked for yet
        loading, // its fetch is running
        ready,   // image() holds the picture
        failed,  // the fetch or the decoding failed; load() tries again
    };

    // The picture text it was made from.
    QString text() const { return m_text; }
    // The address of a web picture (empty for a data text).
    QUrl url() const { return m_url; }
    bool isWeb() const { return !m_url.isEmpty(); }
    State state() const { return m_state; }
    bool isReady() const { return m_state == State::ready; }
    QImage image() const { return m_image; }

    // Starts fetching a web picture unless it is loaded or being loaded. Only http and https
    // addresses are fetched; anything else fails at once.
    void load();

Q_SIGNALS:
    // The state moved to ready or failed.
    void finished();

private:
    friend class ImageLoader;
    ImageSource(const QString& text, QObject* parent);

    void fetched(class QNetworkReply* reply);

    QString m_text;
    QUrl m_url;
    State m_state = State::idle;
    QImage m_image;
};

// The source of a picture text, or nullptr when the text gives no picture. The result, a failure
// included, is remembered under the text for the run (empty and unknown forms are not remembered).
ImageSource* dataImage(const QString& text);

namespace DataImage {
// Limits for pictures from outside: the encoded bytes, either side and the pixel count.
inline constexpr qint64 maxBytes = 16 * 1024 * 1024;
inline constexpr int maxSide = 8192;
inline constexpr qint64 maxPixels = 4096LL * 4096LL;
// Decoder memory limit (MB) for a single picture.
inline constexpr int allocationLimitMb = 96;

// Decodes picture bytes within the limits above; a null image when they are not a picture or
// exceed a limit.
QImage decode(const QByteArray& bytes);
// Whether a path under "/uploads/" stays there once percent-decoded and normalised.
bool isSafeUploadsPath(const QString& path);
} // namespace DataImage

// Follows the picture of one text for a widget: asks dataImage, starts the fetch and repaints the
// widget when the picture arrives. The widget may go away at any time before that.
class PictureLink {
public:
    explicit PictureLink(QWidget* owner) : m_owner(owner) {}
    ~PictureLink();
    PictureLink(const PictureLink&) = delete;
    PictureLink& operator=(const PictureLink&) = delete;

    void setText(const QString& text);
    QString text() const { return m_text; }
    ImageSource* source() const { return m_source; }
    // The picture when it is there; a null image otherwise.
    QImage image() const;
    bool hasPicture() const { return !image().isNull(); }

private:
    QWidget* m_owner;
    QString m_text;
    QPointer<ImageSource> m_source;
    QMetaObject::Connection m_connection;
};

// Paints an image over a rectangle, scaled to cover it and cropped at the centre.
void paintCover(class QPainter& painter, const class QRectF& rect, const QImage& image);
