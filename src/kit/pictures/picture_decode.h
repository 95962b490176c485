#pragma once

// Decoding pictures from outside within fixed limits, scaled to the size they are shown at. The
// functions here are safe to call from any thread; picture work runs on threads().

#include <QtCore/QByteArray>
#include <QtCore/QHashFunctions>
#include <QtCore/QSize>
#include <QtGui/QImage>

class QThreadPool;

// How a picture fills its box.
enum class PictureFit {
    cover,   // fills the box exactly, cropped at the centre (enlarged when smaller)
    contain, // fits inside the box keeping its proportions, never enlarged
};

// What a picture is made into: its box in device pixels, the fit, and the pixel ratio the result
// is drawn at. An empty size asks for the picture at its own size.
struct PictureTarget {
    QSize size;
    PictureFit fit = PictureFit::cover;
    qreal dpr = 1;

    // The target for a box in logical pixels on a device of the given pixel ratio.
    static PictureTarget forBox(const QSizeF& box, qreal dpr, PictureFit fit);
    bool isNull() const { return size.isEmpty(); }
    // The size of the result for a picture of its own size `own`.
    QSize resultSize(const QSize& own) const;

    friend bool operator==(const PictureTarget&, const PictureTarget&) = default;
};

inline size_t qHash(const PictureTarget& t, size_t seed = 0) noexcept
{
    return qHashMulti(seed, t.size.width(), t.size.height(), int(t.fit), t.dpr);
}

namespace DataImage {
// Limits for pictures from outside: the encoded bytes, either side and the pixel count.
inline constexpr qint64 maxBytes = 16 * 1024 * 1024;
inline constexpr int maxSide = 8192;
inline constexpr qint64 maxPixels = 4096LL * 4096LL;
// Decoder memory limit (MB) for a single picture.
inline constexpr int allocationLimitMb = 96;

// What a decode accepts: the encoded bytes, and either side and the pixel count of the picture as
// stored. The decoder's allocation limit holds whatever these say.
struct Limits {
    qint64 bytes = maxBytes;
    int side = maxSide;
    qint64 pixels = maxPixels;
};

// Decodes picture bytes within the limits above; a null image when they are not a picture or
// exceed a limit. The orientation the picture records is applied.
QImage decode(const QByteArray& bytes);
// The same, made into `target` while decoding (JPEG decodes straight at a reduced scale, so the
// full picture is never held). `ownSize`, when given, receives the picture's own size. The
// result carries the target's pixel ratio.
QImage decode(const QByteArray& bytes, const PictureTarget& target, QSize* ownSize = nullptr);
// The same within other limits (a picture from the user's own device, say). A picture larger than
// the usual limits is decoded straight at the target's size where its format allows (JPEG);
// elsewhere the allocation limit decides.
QImage decode(const QByteArray& bytes, const PictureTarget& target, const Limits& limits, QSize* ownSize = nullptr);
// The pool picture work runs on (a few threads, never the event loop's).
QThreadPool* threads();
} // namespace DataImage
