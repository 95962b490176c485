/*
 * Draws a single choice as equal parts inside one pill, and lays select tiles out in a grid. Each
 * part keeps its own selected flag and paints its label, ink layer and focus ring over the fills,
 * dividers and outline that the parent has painted below. A tap just calls onChoose with the
 * part's index; the selection moves when setSelected() is called. The grid uses the same helpers
 * to report its height and to place its tiles, so the two agree for a given width.
 */
#include "kit/controls/ds_segmented.h"

#include "kit/controls/ds_choice.h"
#include "kit/ds.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

DSSegment::DSSegment(std::function<void()> onTap, QWidget* parent) : DSPressable(parent)
{
    setOnTap(std::move(onTap));
}

void DSSegment::setLabel(const QString& label)
{
    m_label = label;
    update();
}

void DSSegment::setSelected(bool selected)
{
    // Returning early keeps readers from hearing about parts whose state stayed the same, as
    // setSelected() on the whole choice visits each part.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    QAccessible::State changed;
    // Marks the checked flag as the one that changed, whichever way it went; the new value comes
    // from addAccessibleState().
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void DSSegment::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.checkable = true;
    state.checked = m_selected;
}

void DSSegment::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRect(QRectF(rect()));
    paintInkLayer(p, shape, DS::palette().ink);
    // The selected label is bold, and the same font is used to elide it, so the cut fits the wider
    // letters.
    const QFont f = T::callout().withWeight(m_selected ? QFont::Bold : QFont::Medium).font;
    p.setFont(f);
    p.setPen(m_selected ? DS::palette().ink : DS::palette().inkSecondary);
    const int inset = 6;
    p.drawText(QRectF(rect()).adjusted(inset, 0, -inset, 0), Qt::AlignCenter,
               QFontMetricsF(f).elidedText(m_label, Qt::ElideRight, width() - 2 * inset));
    if (showsFocusRing())
        DS::paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), DS::Radius::small);
}

DSSegmented::DSSegmented(int parts, std::function<void(int)> onChoose, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    // Leaves one pixel around the parts for the outline of the pill.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    for (int i = 0; i < parts; ++i) {
        auto* s = new DSSegment([onChoose, i] { onChoose(i); }, this);
        // Equal stretch factors share the width evenly among the parts.
        row->addWidget(s, 1);
        m_parts << s;
    }
}

void DSSegmented::setLabels(const QStringList& labels)
{
    // Stops at the shorter list, so parts without a new label keep the one they have.
    for (int i = 0; i < m_parts.size() && i < labels.size(); ++i)
        m_parts[i]->setLabel(labels[i]);
}

void DSSegmented::setSelected(int index)
{
    // An index that fits no part, such as -1, clears the selection, and selected() then returns
    // -1.
    for (int i = 0; i < m_parts.size(); ++i)
        m_parts[i]->setSelected(i == index);
    // The fills belong to this widget, so repainting the parts alone isn't enough.
    update();
}

int DSSegmented::selected() const
{
    for (int i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i]->isSelected())
            return i;
    }
    return -1;
}

void DSSegmented::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& pal = DS::palette();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    // A radius of half the height makes the ends round: 40 high less the inset gives 39, so 19.5.
    pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.save();
    p.setClipPath(pill);
    // Each fill grows by a pixel to cover the layout margin; the clip cuts the end parts to the
    // curve.
    for (DSSegment* s : m_parts)
        p.fillRect(s->geometry().adjusted(-1, -1, 1, 1), s->isSelected() ? pal.surface : pal.surfaceAlt);
    p.setPen(QPen(pal.hairline, 1));
    for (int i = 1; i < m_parts.size(); ++i) {
        const qreal x = m_parts[i]->geometry().left() + 0.5;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    // The clip is dropped before the outline is drawn, or it would cut off the outer half of the
    // line.
    p.restore();
    p.setPen(QPen(pal.hairline, 1));
    p.drawPath(pill);
}

DSTileGrid::DSTileGrid(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DSTileGrid::setTiles(const QList<DSSelectTile*>& tiles)
{
    m_tiles = tiles;
    for (DSSelectTile* t : tiles) {
        t->setParent(this);
        // setParent() hides a widget, so each tile has to be shown again.
        t->show();
    }
    place();
    updateGeometry();
}

int DSTileGrid::tileWidth(int width) const
{
    const int cols = columnsFor(width);
    // 600 wide gives 3 columns of (600 - 16) / 3 = 194, with the rounding left over at the right.
    // The floor of 1 holds for very narrow widths.
    return qMax(1, (width - (cols - 1) * gap) / cols);
}

QList<int> DSTileGrid::rowHeights(int width) const
{
    const int cols = columnsFor(width);
    const int tw = tileWidth(width);
    QList<int> rows;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int h = m_tiles[i]->heightForWidth(tw);
        // The first tile of a row adds its entry, so last() never meets an empty list. In two
        // columns, heights 50, 70 and 60 give rows of 70 and 60.
        if (i % cols == 0)
            rows << h;
        else
            rows.last() = qMax(rows.last(), h);
    }
    return rows;
}

int DSTileGrid::heightForWidth(int width) const
{
    const QList<int> rows = rowHeights(width);
    int total = 0;
    for (int h : rows)
        total += h;
    // Gaps lie only between rows: 70 and 60 make 138. Without tiles the result is 0.
    return total + qMax(0, int(rows.size()) - 1) * gap;
}

QSize DSTileGrid::sizeHint() const
{
    const int w = 400;
    return {w, heightForWidth(w)};
}

void DSTileGrid::resizeEvent(QResizeEvent*)
{
    place();
    // A new width can change the columns and row heights, so the layout is told to ask for the
    // height again.
    updateGeometry();
}

void DSTileGrid::place()
{
    const int w = width();
    const int cols = columnsFor(w);
    const int tw = tileWidth(w);
    const QList<int> rows = rowHeights(w);
    int y = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / cols;
        // y moves on only at the first tile of a later row. After a 70-high first row, the second
        // starts at 70 + 8 = 78.
        if (i % cols == 0 && row > 0)
            y += rows[row - 1] + gap;
        m_tiles[i]->setGeometry((i % cols) * (tw + gap), y, tw, rows[row]);
    }
}
