/*
 * Paints the mark from the given size alone: first the shadow, then the gradient square, then the
 * letter, each over the one before. Colours come from fixed palettes, so the mark looks the same
 * in both themes.
 */
#include "screens/login/brand_mark.h"

#include "ui/ds.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

BrandMark::BrandMark(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to the widget behind the mark.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(u"Ulvo"_s);
}

QSize BrandMark::sizeHint() const
{
    // Room for the shadow below the square.
    return {m_size, m_size + int(m_size * 0.21)};
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = m_size;
    const qreal radius = 0.2237 * s;
    const QRectF square((width() - s) / 2, 0, s, s);
    // The shadow: a few widening layers that fade out, offset downwards.
    const QColor shade = Palette::light().ink;
    // For a size of 100 the widest layer grows by 14, 7 on each side, and sits 7 lower, so it ends
    // at 114, inside the hinted height. Six layers of 0.02 opacity add up to about 0.12 where all
    // overlap.
    const qreal blur = 0.14 * s;
    for (int i = 6; i >= 1; --i) {
        const qreal grow = blur * i / 6.0;
        QPainterPath layer;
        layer.addRoundedRect(square.translated(0, 0.07 * s).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                             radius + grow / 2, radius + grow / 2);
        p.fillPath(layer, DS::alpha(shade, 0.12 / 6.0));
    }
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, Palette::dark().accent);
    fill.setColorAt(1, Palette::light().accentStrong);
    p.fillPath(shape, fill);
    QFont f = T::largeTitle().font;
    f.setPixelSize(int(s * 0.56));
    f.setWeight(QFont::ExtraBold);
    p.setFont(f);
    p.setPen(Palette::light().surface);
    // Raising only the top edge by 2% of the size lifts the centred letter by 1%.
    p.drawText(square.adjusted(0, -s * 0.02, 0, 0), Qt::AlignCenter, u"U"_s);
}
