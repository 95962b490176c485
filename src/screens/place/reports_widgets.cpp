/*
 * Paints the small parts of the reports page with QPainter, reading the palette on every paint so
 * that new colours need only a repaint. RevenueChart takes new data during its life: setAmounts()
 * stores the amounts with their maximum, and painting draws the rectangles that barRect() derives
 * from both. A share bar and a rank mark get their value in the constructor and keep it, so their
 * owner replaces them to show another.
 */
#include "screens/place/reports_widgets.h"

#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "screens/place/reports_logic.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

RevenueChart::RevenueChart(QWidget* parent) : QWidget(parent)
{
    installKitAccessibility();
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The maximum starts at 0, so an empty list or one of zeros gives 0 and not a value left from the
// amounts before.
void RevenueChart::setAmounts(const QList<qint64>& amounts)
{
    m_amounts = amounts;
    m_best = 0;
    for (const qint64 a : amounts)
        m_best = std::max(m_best, a);
    update();
}

// These texts are not painted, so no update() is needed.
void RevenueChart::setAccessibleTexts(const QString& name, const QString& value)
{
    m_name = name;
    m_value = value;
}

// At a width of 300 with 30 days a slot is 10 wide, and day 2 gets a bar 8 wide starting at x =
// 21. Slots narrower than the two spaces give width 0, not a negative one; a day out of range
// gives an empty rectangle.
QRectF RevenueChart::barRect(int day) const
{
    if (m_amounts.isEmpty() || day < 0 || day >= m_amounts.size())
        return {};
    const qreal slot = qreal(width()) / qreal(m_amounts.size());
    const qreal h = reports::barHeight(m_amounts.at(day), m_best, chartHeight);
    return QRectF(day * slot + barSpace, height() - h, std::max<qreal>(0, slot - 2 * barSpace), h);
}

void RevenueChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().accent);
    for (int day = 0; day < m_amounts.size(); ++day) {
        const QRectF bar = barRect(day);
        // The radius is at most half of either side: a bar 2 high gets a radius of 1, not 3.
        const qreal r = std::min({barRadius, bar.width() / 2, bar.height() / 2});
        p.drawRoundedRect(bar, r, r);
    }
}

ShareBar::ShareBar(double share, QWidget* parent) : QWidget(parent), m_share(std::clamp(share, 0.0, 1.0))
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal r = track.height() / 2;
    p.setBrush(DS::palette().accentSoft);
    p.drawRoundedRect(track, r, r);
    if (m_share <= 0)
        return;
    p.setBrush(DS::palette().accent);
    // The filled part is never narrower than the bar is high, so a tiny share still shows as a
    // dot: 1% of 200 would be 2 wide and becomes 6.
    p.drawRoundedRect(QRectF(track.left(), track.top(), std::max(track.height(), track.width() * m_share), track.height()), r, r);
}

RankMark::RankMark(int place, QWidget* parent) : QWidget(parent), m_place(place)
{
    setFixedSize(markSize, markSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RankMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().accentSoft);
    p.drawEllipse(QRectF(rect()));
    const TextStyle style = T::numeric(T::captionBold());
    p.setFont(style.font);
    // Text is drawn with the pen, and the circle was painted with none, so the pen must be set
    // before drawText().
    p.setPen(DS::palette().accentStrong);
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_place));
}

QuietBox::QuietBox(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(boxHeight);
    QVBoxLayout* col = ui::column(this);
    col->setContentsMargins(DS::Space::l, 0, DS::Space::l, 0);
    m_caption = ui::secondaryText(T::caption, this);
    m_caption->setAlignment(Qt::AlignCenter);
    col->addWidget(m_caption, 0, Qt::AlignVCenter);
}

void QuietBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().surfaceAlt);
    p.drawRoundedRect(QRectF(rect()), DS::Radius::control, DS::Radius::control);
}
