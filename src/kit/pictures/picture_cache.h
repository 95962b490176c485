#pragma once

// The run's picture memory: pictures decoded off the event loop at the sizes they are shown, kept
// in one cache bounded in bytes (least recently used first out). Used from the event loop's
// thread only.
//
//     m_request = Pictures::decode(u"tile:12/2931/1512"_s, bytes, target, [this](const Picture& p) {
//         if (!p.isNull()) update();   // then Pictures::find(key, target) while it stays cached
//     });
//
// The callback runs on a later turn of the event loop, and only while the returned request lives:
// drop it (or let its owner go) to stop caring. Several requests for one key and target share one
// decode. Callers name their keys with a prefix of their own ("tile:", ...).

#include "kit/pictures/picture_decode.h"

#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <functional>
#include <memory>

// A picture made for a target: the pixmap to draw and the size of the picture it came from.
struct Picture {
    QPixmap pixmap;
    QSize ownSize;

    bool isNull() const { return pixmap.isNull(); }
};

// A request for a picture; the answer is delivered only while it lives. Move-only.
class PictureRequest {
public:
    PictureRequest() = default;
    ~PictureRequest() { reset(); }
    PictureRequest(PictureRequest&& other) noexcept;
    PictureRequest& operator=(PictureRequest&& other) noexcept;
    PictureRequest(const PictureRequest&) = delete;
    PictureRequest& operator=(const PictureRequest&) = delete;

    // Whether an answer is still to come.
    bool isPending() const;
    explicit operator bool() const { return isPending(); }
    // Stops caring: the callback will not run.
    void reset();

private:
    friend struct PictureWork;
    struct Job;
    PictureRequest(const std::shared_ptr<Job>& job, quint64 waiter) : m_job(job), m_waiter(waiter) {}

    std::weak_ptr<Job> m_job;
    quint64 m_waiter = 0;
};

namespace Pictures {

using Done = std::function<void(const Picture&)>;
// Produces the encoded bytes on a picture thread (an empty array when there are none).
using BytesFn = std::function<QByteArray()>;

inline constexpr qint64 defaultBudget = 64LL * 1024 * 1024;

// Decodes `bytes` for `target` off the event loop, within the limits of DataImage::decode, and keeps
// the result under `key`. `done` gets the picture, or a null one when the bytes give none. A key
// and target already cached is answered on the next turn without decoding.
[[nodiscard]] PictureRequest decode(const QString& key, QByteArray bytes, const PictureTarget& target, Done done);
// The same with the bytes made on the picture thread (for instance from a Base64 text).
[[nodiscard]] PictureRequest decodeWith(const QString& key, BytesFn bytes, const PictureTarget& target, Done done);
// The cached picture of a key and target (null when there is none); it counts as used now.
Picture find(const QString& key, const PictureTarget& target);

// Encoded bytes kept under a key, in the same budget (for a picture that may be wanted at another
// size later). Empty when there are none.
void keepBytes(const QString& key, const QByteArray& bytes);
QByteArray keptBytes(const QString& key);
// Forgets everything kept under a key: its pictures at every size and its bytes.
void forget(const QString& key);

// The byte budget; a smaller one evicts at once. Pictures larger than the budget are delivered
// but not kept.
void setBudget(qint64 bytes);
qint64 budget();
// What is kept now, in bytes and in entries.
qint64 usedBytes();
int count();
// Empties the cache (decodes under way still deliver).
void clear();
// Whether no decode is queued or running.
bool isIdle();

} // namespace Pictures
