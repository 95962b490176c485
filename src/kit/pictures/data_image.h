#pragma once

// Picture sources from picture texts: a web address, a "/uploads/" path on the API server, or a
// whole picture inlined as a "data:" text. Each text is turned into a source once and remembered
// for the run (a data text by a digest of it: the text itself is not kept); web pictures are
// fetched without the token on a manager of their own, on a thread of its own, one fetch per
// address however many controls show it, each within an overall deadline. Pixels are decoded off
// the event loop at the size they are shown and kept in the bounded picture cache
// (picture_cache.h), never in the source.

#include "kit/pictures/picture_cache.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>

class QWidget;

class ImageSource : public QObject {
    Q_OBJECT
public:
    enum class State {
        idle,    // nothing asked for yet
        loading, // a web picture's fetch is running, or a data text's first decode
        ready,   // the picture is there to be decoded at any size
        failed,  // the fetch or the decoding failed; a web picture's load() tries again
    };

    // The picture text it was made from; empty for a data text, which is not kept.
    QString text() const { return m_text; }
    // The address of a web picture (empty for a data text).
    QUrl url() const { return m_url; }
    bool isWeb() const { return !m_url.isEmpty(); }
    State state() const { return m_state; }
    bool isReady() const { return m_state == State::ready; }
    // The picture's own size, once a decode has told it.
    QSize ownSize() const { return m_ownSize; }
    // The name its pictures are cached under.
    QString key() const { return m_key; }

    // Starts fetching a web picture unless its bytes are at hand or being fetched. Only http and
    // https addresses are fetched; anything else fails at once.
    void load();
    // Asks for the picture made for `target`; `done` gets it (null when the text gives no picture)
    // on a later turn, while the request lives. When a web picture's bytes are not at hand this
    // starts the fetch and gives an empty request: ask again on finished(). A data text's source
    // decodes `dataText`, the text it was made from (which it does not keep).
    PictureRequest request(const PictureTarget& target, Pictures::Done done, const QString& dataText = {});

Q_SIGNALS:
    // A fetch ended (state ready or failed), or a decode found there is no picture (failed).
    void finished();

private:
    friend class ImageLoader;
    ImageSource(const QString& text, const QString& lookup, const QString& key, QObject* parent);

    void fetched(const QByteArray& bytes);
    void learnt(const Picture& picture);

    QString m_text;
    QString m_lookup; // what it is remembered under
    QString m_key;
    QUrl m_url;
    State m_state = State::idle;
    QSize m_ownSize;
    QByteArray m_fresh; // the fetched bytes while finished() is emitted
};

// The source of a picture text, or nullptr when the text gives no picture. The result, a failure
// included, is remembered under the text for the run (empty and unknown forms are not remembered).
// A data text is checked off the event loop: one whose Base64 or picture is bad gives a source that
// fails on its first decode, and nothing from then on.
ImageSource* dataImage(const QString& text);

namespace DataImage {
// Whether a path under "/uploads/" stays there once percent-decoded and normalised.
bool isSafeUploadsPath(const QString& path);
// The longest a web picture's fetch may take from its start to its end, however the bytes come
// (the transfer timeout only bounds a silence).
inline constexpr std::chrono::milliseconds fetchDeadline{60000};
// Another deadline for fetches started from now on (tests); zero or less goes back to the usual.
void setFetchDeadline(std::chrono::milliseconds deadline);
} // namespace DataImage

// Follows the picture of one text for a widget: asks dataImage, starts the fetch, has the picture
// made for the box it is shown in and repaints the widget when it arrives. The widget may go away
// at any time before that.
class PictureLink {
public:
    explicit PictureLink(QWidget* owner, PictureFit fit = PictureFit::cover) : m_owner(owner), m_fit(fit) {}
    ~PictureLink();
    PictureLink(const PictureLink&) = delete;
    PictureLink& operator=(const PictureLink&) = delete;

    // Showing a text again tries a failed web picture once more.
    void setText(const QString& text);
    QString text() const { return m_text; }
    ImageSource* source() const { return m_source; }
    // The box the picture is shown in, in the owner's logical pixels; an empty box asks for nothing
    // and lets go of the picture.
    void setBox(const QSizeF& box);
    QSizeF box() const { return m_box; }
    // The picture to draw now: the one made for the box, or the one made for the previous box
    // while the new one is on the way; null when there is none. Asks again when the owner's pixel
    // ratio changed.
    QPixmap pixmap();
    bool hasPicture() const { return !m_shown.isNull(); }
    // The picture's own size, when known.
    QSize ownSize() const;
    // What it asks for now (null without a source or a box).
    PictureTarget target() const { return m_target; }

private:
    void ask();
    void arrived(const PictureTarget& target, const Picture& picture);
    void sourceFinished();

    QWidget* m_owner;
    PictureFit m_fit;
    QString m_text;
    QPointer<ImageSource> m_source;
    QMetaObject::Connection m_connection;
    QSizeF m_box;
    PictureTarget m_target;
    Picture m_shown;
    PictureTarget m_shownTarget;
    PictureRequest m_request;
    PictureTarget m_requested;
};

// Paints a picture over a rectangle, covering it and cropped at the centre. A pixmap made for the
// rectangle is drawn as it is; another one is scaled for this paint only.
void paintCover(class QPainter& painter, const class QRectF& rect, const QPixmap& pixmap);
