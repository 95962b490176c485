/*
 * Draws a photo cropped to cover a rounded square or a wide strip, with a fallback when there is
 * no pixmap. Each widget hands its picture text and its box to its own PictureLink, and each paint
 * draws whatever pixmap the link has at that moment. The strip's painting is a static function
 * that takes all it needs as arguments, so it can draw on another painter too.
 */
#include "kit/pictures/ds_picture.h"

#include "kit/ds.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

DSPhoto::DSPhoto(const QString& url, int size, std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_size(size), m_picture(this)
{
    setFixedSize(size, size);
    setOnTap(std::move(onTap));
    // The box never changes after this, as the widget has a fixed size; DSCover has to pass its
    // box on again and again.
    m_picture.setBox(QSizeF(size, size));
    m_picture.setText(url);
}

void DSPhoto::setUrl(const QString& url)
{
    m_picture.setText(url);
    // Repaints now instead of waiting for an arrival, since a text without a picture has to bring
    // up the placeholder.
    update();
}

void DSPhoto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    // Stays visible behind the placeholder icon and through see-through parts of a picture.
    p.fillPath(shape, DS::palette().surfaceAlt);
    const QPixmap picture = m_picture.pixmap();
    if (!picture.isNull()) {
        // The clip must be gone before the focus ring is painted.
        p.save();
        p.setClipPath(shape);
        paintCover(p, box, picture);
        p.restore();
    } else {
        const qreal icon = 24;
        DS::paintIcon(p, QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                      QStringLiteral("image_not_supported_outlined"), DS::palette().inkTertiary);
    }
    if (showsFocusRing())
        DS::paintFocusRing(p, box, 8);
}

DSCover::DSCover(const QString& seed, const QString& name, int height, const QString& photoUrl, QWidget* parent)
    : QWidget(parent), m_seed(seed), m_name(name), m_height(height), m_picture(this)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Every pixel is painted, so what lies under the cover is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // No box is given yet: the width is unknown until the first resize or paint.
    m_picture.setText(photoUrl);
}

void DSCover::setPhotoUrl(const QString& photoUrl)
{
    m_picture.setText(photoUrl);
    update();
}

void DSCover::setSeed(const QString& seed, const QString& name)
{
    if (seed == m_seed && name == m_name)
        return;
    m_seed = seed;
    m_name = name;
    update();
}

void DSCover::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_picture.setBox(size());
}

void DSCover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before pixmap() is called, so that the picture is asked for at the size being painted.
    m_picture.setBox(size());
    paint(p, QRectF(rect()), m_seed, m_name, m_picture.pixmap());
}

void DSCover::paint(QPainter& p, const QRectF& box, const QString& seed, const QString& name, const QPixmap& picture)
{
    // An opaque picture hides the whole box, so the gradient is skipped. The other paths fill the
    // gradient first, which keeps the promise of WA_OpaquePaintEvent.
    if (!picture.isNull() && !picture.hasAlphaChannel()) {
        paintCover(p, box, picture);
        return;
    }
    p.fillRect(box, DS::gradientFor(seed).over(box));
    if (!picture.isNull()) {
        // A picture with see-through parts lies on the gradient.
        paintCover(p, box, picture);
        return;
    }
    // The icon: 0.4 × height, its top 0.22 × height down, its right side 36 px in from the right,
    // turned 0.2 rad counter-clockwise about its centre.
    const qreal height = box.height();
    const qreal side = 0.4 * height;
    // For a box 360 wide and 120 high at the origin, the side is 48, the left edge 360 - 36 - 48 =
    // 276 and the top 26.4.
    const QRectF icon(box.right() - 36 - side, box.top() + 0.22 * height, side, side);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(icon.center());
    // QPainter turns clockwise by degrees, so this is about -11.46.
    p.rotate(-0.2 * 180.0 / M_PI);
    p.setOpacity(0.9);
    // From the kit's cache: rendering the icon costs milliseconds.
    const int px = qRound(side);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = DS::cachedIconPixmap(DS::iconFor(name), px, DS::palette().onAccent, dpr);
    // The origin is now the icon's centre, hence the rectangle around zero.
    p.drawPixmap(QRectF(-px / 2.0, -px / 2.0, px, px), pm, QRectF(pm.rect()));
    p.restore();
}
