#include "kit/pictures/picture_decode.h"

#include <QtCore/QBuffer>
#include <QtCore/QMutex>
#include <QtCore/QRect>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool tooLarge(const QSize& size, const DataImage::Limits& limits)
{
    return size.width() > limits.side || size.height() > limits.side
           || qint64(size.width()) * size.height() > limits.pixels;
}

// The limit is process-wide; never raise one that is already stricter.
void applyAllocationLimit()
{
    static QMutex lock;
    const QMutexLocker locker(&lock);
    const int limit = QImageReader::allocationLimit();
    if (limit <= 0 || limit > DataImage::allocationLimitMb)
        QImageReader::setAllocationLimit(DataImage::allocationLimitMb);
}

// How a picture of size `own` is scaled and cropped for a target; both empty when it is taken
// as it is. A picture made smaller is scaled, then cropped (so JPEG and PNG decode straight at the
// smaller scale); one made larger is cropped first, so that a long thin picture is never enlarged
// whole.
struct Plan {
    QSize scaled;
    QRect clip;
    bool clipFirst = false;
};

Plan planFor(const QSize& own, const PictureTarget& target)
{
    if (target.isNull() || own.isEmpty())
        return {};
    const QSize box = target.size;
    if (target.fit == PictureFit::contain) {
        const QSize fitted = target.resultSize(own);
        return fitted == own ? Plan{} : Plan{fitted, {}, false};
    }
    const qreal scale = qMax(qreal(box.width()) / own.width(), qreal(box.height()) / own.height());
    if (scale > 1) {
        const QSize part(qBound(1, int(std::lround(box.width() / scale)), own.width()),
                         qBound(1, int(std::lround(box.height() / scale)), own.height()));
        const QRect clip((own.width() - part.width()) / 2, (own.height() - part.height()) / 2, part.width(),
                         part.height());
        return {box, clip == QRect(QPoint(), own) ? QRect() : clip, true};
    }
    const QSize scaled(qMax(box.width(), int(std::ceil(own.width() * scale - 1e-6))),
                       qMax(box.height(), int(std::ceil(own.height() * scale - 1e-6))));
    if (scaled == own && box == own)
        return {};
    const QRect clip((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2, box.width(),
                     box.height());
    return {scaled, clip == QRect(QPoint(), scaled) ? QRect() : clip, false};
}

QRect transposed(const QRect& r) { return {r.y(), r.x(), r.height(), r.width()}; }

// Scales and crops an image decoded at its own size.
QImage applyPlan(QImage image, const Plan& plan)
{
    if (plan.clipFirst && plan.clip.isValid())
        image = image.copy(plan.clip);
    if (plan.scaled.isValid() && plan.scaled != image.size())
        image = image.scaled(plan.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!plan.clipFirst && plan.clip.isValid())
        image = image.copy(plan.clip);
    return image;
}

} // namespace

PictureTarget PictureTarget::forBox(const QSizeF& box, qreal dpr, PictureFit fit)
{
    const qreal ratio = dpr > 0 ? dpr : 1;
    const QSize size(int(std::ceil(box.width() * ratio - 1e-6)), int(std::ceil(box.height() * ratio - 1e-6)));
    return {size.isEmpty() ? QSize() : size, fit, ratio};
}

QSize PictureTarget::resultSize(const QSize& own) const
{
    if (isNull() || own.isEmpty())
        return own;
    if (fit == PictureFit::cover)
        return size;
    const qreal scale = qMin<qreal>(1.0, qMin(qreal(size.width()) / own.width(), qreal(size.height()) / own.height()));
    if (scale >= 1.0)
        return own;
    return {qMax(1, int(std::lround(own.width() * scale))), qMax(1, int(std::lround(own.height() * scale)))};
}

namespace DataImage {

QImage decode(const QByteArray& bytes) { return decode(bytes, PictureTarget{}); }

QImage decode(const QByteArray& bytes, const PictureTarget& target, QSize* ownSize)
{
    return decode(bytes, target, Limits{}, ownSize);
}

QImage decode(const QByteArray& bytes, const PictureTarget& target, const Limits& limits, QSize* ownSize)
{
    if (bytes.isEmpty() || bytes.size() > limits.bytes)
        return {};
    applyAllocationLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The size as stored; a recorded quarter turn swaps the sides shown.
    const QSize stored = reader.size();
    if (stored.isValid() && tooLarge(stored, limits))
        return {};
    const bool turned = stored.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    QSize own = turned ? stored.transposed() : stored;
    Plan plan = stored.isValid() ? planFor(own, target) : Plan{};
    if (plan.scaled.isValid()) {
        // The reader scales and crops before it turns the picture; a centred crop turns onto itself.
        reader.setScaledSize(turned ? plan.scaled.transposed() : plan.scaled);
        const QRect clip = turned ? transposed(plan.clip) : plan.clip;
        if (plan.clip.isValid() && plan.clipFirst)
            reader.setClipRect(clip);
        else if (plan.clip.isValid())
            reader.setScaledClipRect(clip);
    }
    QImage image = reader.read();
    if (image.isNull() || tooLarge(image.size(), limits))
        return {};
    if (!stored.isValid()) {
        // No size before decoding: the limits held for the whole picture; scale it now.
        own = image.size();
        image = applyPlan(std::move(image), planFor(own, target));
    }
    const QSize expected = target.resultSize(own);
    if (image.size() != expected)
        image = image.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(target.dpr > 0 ? target.dpr : 1);
    if (ownSize)
        *ownSize = own;
    return image;
}

QThreadPool* threads()
{
    static QThreadPool* pool = [] {
        static QThreadPool p;
        p.setObjectName(u"pictures"_s);
        p.setMaxThreadCount(qBound(1, QThread::idealThreadCount() / 2, 2));
        return &p;
    }();
    return pool;
}

} // namespace DataImage
