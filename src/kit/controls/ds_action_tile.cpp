/*
 * Paints a tappable tile: an icon in a rounded square with a one-line label beneath. DSPressable
 * supplies the interaction state, which picks accent or muted colours at each paint.
 */
#include "kit/controls/ds_action_tile.h"

#include "kit/ds.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

ActionTile::ActionTile(const QString& icon, const QString& label, std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_icon(icon), m_label(label)
{
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text height is rounded up so the label's last pixel row is not cut. It is measured once,
    // here, so a later change of font size would not resize the tile.
    setFixedHeight(squareSize + labelGap + int(std::ceil(QFontMetricsF(T::micro().font).height())) + DS::Space::xs);
}

void ActionTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    const bool on = isInteractive();
    const QRectF square(width() / 2.0 - squareSize / 2.0, 0, squareSize, squareSize);
    QPainterPath shape;
    shape.addRoundedRect(square, DS::Radius::control, DS::Radius::control);
    p.fillPath(shape, on ? c.accentSoft : c.surfaceAlt);
    if (on)
        paintInkLayer(p, shape, c.accent);
    DS::paintIcon(p, square.adjusted(iconInset, iconInset, -iconInset, -iconInset), m_icon,
                  on ? c.accent : c.inkTertiary);
    const TextStyle micro = T::micro();
    p.setFont(micro.font);
    p.setPen(on ? micro.color : c.inkTertiary);
    const QRectF label(0, squareSize + labelGap, width(), height() - squareSize - labelGap);
    p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, p.fontMetrics().elidedText(m_label, Qt::ElideRight, width()));
    // The radius grows by the same 2 as the rectangle, which keeps the ring's corners parallel to
    // the square's.
    if (showsFocusRing())
        DS::paintFocusRing(p, square.adjusted(-2, -2, 2, 2), DS::Radius::control + 2);
}
