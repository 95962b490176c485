/*
 * Provides a sideways-scrolling row of chips and the kit's choice controls. The row owns its
 * children and acts as one Tab stop that arrow keys move within. The controls share one flow: a
 * tap calls back, the owner answers with a setter, and the setter stores the value, repaints and
 * tells screen readers. Height and painting wrap text through the same helper with the same
 * widths, so the two have to change together. In the switch and the day chip the drawing follows
 * an animation, while the stored value changes at once.
 */
#include "kit/controls/ds_choice.h"

#include "kit/controls/ds_chip.h"
#include "kit/ds.h"
#include "kit/ds_edge_fades.h"
#include "kit/ds_focus.h"
#include "kit/haptics.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The lines a text takes in a width; with maxLines > 0 the last one ends in an ellipsis when the
// text goes on. Words are kept whole where they fit; a word wider than the line breaks.
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines = 0)
{
    QStringList lines;
    // An empty text takes no lines, so a caller that needs the height of one line has to ask for
    // at least one itself.
    if (text.isEmpty())
        return lines;
    // A control narrower than its fixed parts would pass a negative width; 1 px still gives lines.
    width = qMax<qreal>(width, 1);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 2, one stored line means this is the last: it takes all the remaining
        // text, elided to the width, and the loop ends.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).trimmed();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    return lines;
}

// Uses the same line spacing as drawLines(), so a block centred by this height is also drawn
// centred.
qreal linesHeight(int lines, const QFont& font) { return lines * QFontMetricsF(font).lineSpacing(); }

// Draws the lines from the top-left point, one line spacing apart.
void drawLines(QPainter& p, const QStringList& lines, const QFont& font, const QColor& color, QPointF topLeft,
               qreal width)
{
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(color);
    qreal y = topLeft.y();
    for (const QString& line : lines) {
        p.drawText(QRectF(topLeft.x(), y, width, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

// A colour between two, alpha included.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    // At t 0 this is a, at t 1 it is b; between an opaque border and a fully clear one, t 0.5
    // gives alpha 0.5.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The flags name the states that changed, not their new values, so they are true also when
// something is switched off. Call it after the field is stored, as a screen reader may ask for the
// state at once.
void announceState(QWidget* w, bool selected, bool checked)
{
    QAccessible::State changed;
    changed.selected = selected;
    changed.checked = checked;
    QAccessibleStateChangeEvent event(w, changed);
    QAccessible::updateAccessibility(&event);
}

// A press that gives a selection click before the caller's callback.
std::function<void()> withSelectionClick(std::function<void()> onTap)
{
    // An empty callback stays empty: wrapped, it would look like a working one, and calling it
    // would throw.
    if (!onTap)
        return {};
    return [onTap = std::move(onTap)] {
        Haptics::instance().selectionClick();
        onTap();
    };
}

// A stroke lies half on each side of its path, so the path is drawn in by half the border: a width
// of 52 with a 1 px border runs from 0.5 to 51.5, and the line stays inside the widget. A border
// of 0 keeps the full rectangle.
QPainterPath roundedShape(const QRectF& rect, qreal radius, qreal border)
{
    const QRectF r = rect.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}


} // namespace

// ---- DSChipRow ----

DSChipRow::DSChipRow(const QList<QWidget*>& children, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // This stretch takes up spare width, so a few chips keep to the left instead of spreading out.
    m_layout->addStretch(1);
    // A child whose size hint changes makes the content get a LayoutRequest, which eventFilter()
    // answers with relayout().
    m_content->installEventFilter(this);
    setWidget(m_content);
    // setWidget() turns the background filling on; the row shows what lies under it.
    m_content->setAutoFillBackground(false);

    // Keyboard focus on a child brings it into view.
    DS::installKeyboardFocus();
    // The chip last focused, however deep in a child it sits, is the row's stop.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus that goes elsewhere leaves m_current as it is, so a later Tab returns to the same
        // chip.
        if (now && m_content->isAncestorOf(now)) {
            if (QWidget* chip = childOf(now))
                m_current = chip;
        }
    });
    m_fade = new DSEdgeFades(this, [this] { return overflowEdges(); });
    const auto refade = [this] { m_fade->update(); };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, refade);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, refade);
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, this, refade);
    setChildren(children);
}

// The children go after this part of the row has gone: their focus changes are not watched then.
DSChipRow::~DSChipRow() { disconnect(m_focusWatch); }

// The row owns its children: those not in the new list are deleted, so pointers to them must not
// be used afterwards. A widget in both lists is kept.
void DSChipRow::setChildren(const QList<QWidget*>& children)
{
    for (QWidget* old : std::as_const(m_children))
        if (!children.contains(old))
            delete old;
    m_children.clear();
    addChildren(children);
}

void DSChipRow::addChild(QWidget* child) { addChildren({child}); }

void DSChipRow::addChildren(const QList<QWidget*>& children)
{
    // In a row on screen each child is shown here, with the layout held: shown one by one later,
    // each would lay the whole row out again.
    const bool shown = m_content->isVisible();
    m_layout->setEnabled(false);
    for (QWidget* child : children) {
        if (!child)
            continue;
        // The stretch is the last item, so count() - 1 is the place just before it: with two chips
        // and the stretch, a new one goes in at index 2.
        m_layout->insertWidget(m_layout->count() - 1, child, 0, Qt::AlignVCenter);
        m_children.append(child);
        // A child that was hidden on purpose stays hidden; one that has merely not been shown yet
        // is shown.
        if (shown && !(child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            child->show();
    }
    m_layout->setEnabled(true);
    relayout();
    m_layout->activate();
}

int DSChipRow::scrollOffset() const { return horizontalScrollBar()->value(); }
int DSChipRow::maxScrollOffset() const { return horizontalScrollBar()->maximum(); }

// With a maximum of 120, offset 0 gives the right edge, 60 both and 120 the left. When the chips
// fit, the maximum is 0 and there is no edge.
Qt::Edges DSChipRow::overflowEdges() const
{
    Qt::Edges edges;
    if (scrollOffset() > 0)
        edges |= Qt::LeftEdge;
    if (scrollOffset() < maxScrollOffset())
        edges |= Qt::RightEdge;
    return edges;
}

// Collects the row's focus stops. A child that takes Tab focus stands for itself if enabled, and
// nothing inside it is looked at; one that does not is searched at any depth for controls that do.
QList<QWidget*> DSChipRow::chips() const
{
    const auto takes = [this](QWidget* w) {
        // isVisibleTo() ignores whether the row itself is on screen, so the list can also be built
        // before it is shown.
        return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(m_content);
    };
    QList<QWidget*> out;
    for (QWidget* c : std::as_const(m_children)) {
        if (c->isHidden())
            continue;
        if (c->focusPolicy() & Qt::TabFocus) {
            if (c->isEnabled())
                out.append(c);
            continue;
        }
        // A strip the screen fills itself: its controls, along the row.
        QList<QWidget*> inner;
        for (QWidget* d : c->findChildren<QWidget*>()) {
            if (takes(d))
                inner.append(d);
        }
        // findChildren() follows the object tree, which need not match the order on screen, so the
        // controls are sorted by their x within the content; equal x keeps the tree order.
        std::stable_sort(inner.begin(), inner.end(), [this](const QWidget* a, const QWidget* b) {
            return a->mapTo(m_content, QPoint(0, 0)).x() < b->mapTo(m_content, QPoint(0, 0)).x();
        });
        out += inner;
    }
    return out;
}

// Climbs from w towards the row and returns the first entry of chips() on the way, or null, so a
// focused part inside a chip stands for the chip.
QWidget* DSChipRow::childOf(QWidget* w) const
{
    const QList<QWidget*> all = chips();
    for (QWidget* a = w; a && a != this; a = a->parentWidget()) {
        if (all.contains(a))
            return a;
    }
    return nullptr;
}

QList<QWidget*> DSChipRow::tabStops(const QList<QWidget*>& inside) const
{
    if (inside.isEmpty())
        return {};
    // The chip last focused comes before the selected one, the other way round from DSChipGrid.
    if (m_current && inside.contains(m_current.data()))
        return {m_current.data()};
    for (QWidget* w : inside) {
        if (DS::isSelectedChip(w))
            return {w};
    }
    return {inside.first()};
}

// Answers from m_current, which the focus watch keeps, and so gives null until a chip in the row
// has had the focus.
QWidget* DSChipRow::stopFor(QWidget* inside) const
{
    Q_UNUSED(inside);
    return m_current.data();
}

void DSChipRow::keyPressEvent(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* at = focus ? childOf(focus) : nullptr;
    const int key = e->key();
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        // Alt+Left is the page's way back, not a scroll of the row.
        e->ignore();
        return;
    }
    if (!at || (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)) {
        QScrollArea::keyPressEvent(e);
        return;
    }
    const QList<QWidget*> chips = this->chips();
    const qsizetype i = chips.indexOf(at);
    qsizetype to = i;
    if (key == Qt::Key_Home)
        to = 0;
    else if (key == Qt::Key_End)
        to = chips.size() - 1;
    else
        to = std::clamp<qsizetype>(i + (key == Qt::Key_Right ? 1 : -1), 0, chips.size() - 1);
    // The key is taken even when the focus stays, so Right on the last chip neither scrolls the
    // row nor reaches the page.
    e->accept();
    if (to >= 0 && to < chips.size() && to != i)
        chips.at(to)->setFocus(Qt::TabFocusReason);
}

QSize DSChipRow::sizeHint() const
{
    const QSize content = m_layout->sizeHint();
    return {content.width(), content.height()};
}

// The width may shrink to nothing because the row scrolls sideways; the height may not, as there
// is no vertical scrolling.
QSize DSChipRow::minimumSizeHint() const { return {0, m_layout->sizeHint().height()}; }

// Keeps the content at least as large as the viewport. In 400 px, chips of 300 get a content of
// 400 with the stretch taking 100, and nothing scrolls; chips of 700 get 700 and a scroll range of
// 300.
void DSChipRow::relayout()
{
    const QSize content = m_layout->sizeHint();
    m_content->resize(qMax(content.width(), viewport()->width()), qMax(content.height(), viewport()->height()));
    updateGeometry();
}

void DSChipRow::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    relayout();
    if (m_fade) {
        // The overlay is in no layout, so it is sized by hand here and raised above the viewport.
        m_fade->setGeometry(rect());
        m_fade->raise();
    }
}

bool DSChipRow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_content && e->type() == QEvent::LayoutRequest)
        relayout();
    return QScrollArea::eventFilter(watched, e);
}

void DSChipRow::wheelEvent(QWheelEvent* e)
{
    // A vertical wheel scrolls the page behind; Shift+wheel or a sideways wheel moves the row, and
    // at an end the page behind takes the wheel.
    const QPoint pixels = e->pixelDelta();
    const QPoint angle = e->angleDelta();
    if (!DS::wheelGoesAcross(e)) {
        e->ignore();
        return;
    }
    int delta;
    // The stronger axis counts, so a vertical wheel with Shift moves the row as well. Pixel deltas
    // are used as they are.
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 2; // one notch, 60 px
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    // A positive delta moves towards the start. setValue() keeps within the range, so an unchanged
    // value means that the end was reached and the wheel goes on to the page.
    bar->setValue(before - delta);
    if (bar->value() == before) {
        e->ignore();
        return;
    }
    e->accept();
}

// ---- DSSelectTile ----

namespace {
constexpr qreal tileSide = 12;
constexpr qreal tileIcon = 20;
constexpr qreal tileGap = 8;
constexpr qreal tileMinHeight = 52;
constexpr qreal tilePadV = 8;
} // namespace

DSSelectTile::DSSelectTile(const QString& label, const QString& icon, bool selected, std::function<void()> onTap,
                           QWidget* parent)
    : DSPressable(parent), m_label(label), m_icon(icon), m_selected(selected)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setOnTap(std::move(onTap));
}

void DSSelectTile::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

void DSSelectTile::setIcon(const QString& icon)
{
    // The icon has a fixed 20 px slot, so a new one changes nothing in the layout and a repaint is
    // enough.
    m_icon = icon;
    update();
}

void DSSelectTile::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    announceState(this, true, true);
}

QColor DSSelectTile::fillColor() const { return m_selected ? DS::palette().accentStrong : DS::palette().surface; }
QColor DSSelectTile::contentColor() const { return m_selected ? DS::palette().onAccent : DS::palette().ink; }
QColor DSSelectTile::iconColor() const { return m_selected ? DS::palette().onAccent : DS::palette().accent; }

void DSSelectTile::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.selectable = true;
    state.selected = m_selected;
    state.checkable = true;
    state.checked = m_selected;
}

// The fixed parts take 24 + 20 + 8 = 52 px, so a 160 px tile has 108 for the label, in two lines
// at most. Two lines of 20 px need 40 + 16 = 56 and raise the tile above its least height of 52;
// one such line does not.
int DSSelectTile::heightForWidth(int width) const
{
    const QFont font = T::callout().font;
    const int lines = qMax(1, int(wrapLines(m_label, font, width - 2 * tileSide - tileIcon - tileGap, 2).size()));
    return int(std::ceil(qMax(tileMinHeight, linesHeight(lines, font) + 2 * tilePadV)));
}

QSize DSSelectTile::sizeHint() const
{
    const qreal text = QFontMetricsF(T::callout().font).horizontalAdvance(m_label);
    const int w = int(std::ceil(2 * tileSide + tileIcon + tileGap + text));
    return {w, heightForWidth(w)};
}

QSize DSSelectTile::minimumSizeHint() const
{
    const int w = int(2 * tileSide + tileIcon + tileGap + 24);
    return {w, int(tileMinHeight)};
}

void DSSelectTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    // The outline belongs to the unselected tile, so just that shape is drawn in for it; a
    // selected tile is filled to its edges.
    const QPainterPath shape = roundedShape(rect(), 12, m_selected ? 0 : 1);
    p.fillPath(shape, fillColor());
    if (!m_selected)
        p.strokePath(shape, QPen(DS::alpha(c.outline, 0.6), 1));
    paintInkLayer(p, shape, contentColor());

    const QFont font = T::callout().font;
    const qreal textX = tileSide + tileIcon + tileGap;
    // The same width that heightForWidth() wraps with; if the two differed, the label could take
    // more lines than the height allows for.
    const qreal textW = width() - textX - tileSide;
    const QStringList lines = wrapLines(m_label, font, textW, 2);
    DS::paintIcon(p, QRectF(tileSide, height() / 2.0 - tileIcon / 2, tileIcon, tileIcon), m_icon, iconColor());
    const qreal blockH = linesHeight(int(lines.size()), font);
    drawLines(p, lines, font, contentColor(), QPointF(textX, (height() - blockH) / 2), textW);
    if (showsFocusRing())
        DS::paintFocusRing(p, rect(), 12);
}

// ---- DSCheckRow ----

namespace {
constexpr qreal rowSide = 8;
constexpr qreal boxSlot = 40;
constexpr qreal boxSize = 18;
constexpr qreal boxGap = 12;
constexpr qreal rowMinHeight = 48;
constexpr qreal rowPadV = 8;
} // namespace

DSCheckRow::DSCheckRow(const QString& title, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : DSPressable(parent), m_title(title), m_value(value)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setOnChanged(std::move(onChanged));
}

void DSCheckRow::setTitle(const QString& title)
{
    m_title = title;
    updateGeometry();
    update();
}

void DSCheckRow::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
    announceState(this, false, true);
}

// The row does not flip itself: the callback gets the wanted value, !m_value, and the box changes
// when the owner calls setValue(). An empty callback takes the tap away too.
void DSCheckRow::setOnChanged(std::function<void(bool)> onChanged)
{
    m_onChanged = std::move(onChanged);
    if (m_onChanged)
        setOnTap([this] {
            const auto onChanged = m_onChanged; // may replace itself
            onChanged(!m_value);
        });
    else
        setOnTap({});
}

QRectF DSCheckRow::boxRect() const
{
    // The 18 px box is centred in a 40 px slot after 8 px of side room, so its left edge is at 8 +
    // 11 = 19.
    return {rowSide + (boxSlot - boxSize) / 2, height() / 2.0 - boxSize / 2, boxSize, boxSize};
}

void DSCheckRow::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.checkable = true;
    state.checked = m_value;
}

QStringList DSCheckRow::accessibleActionNames() const
{
    // A row that takes no taps offers no actions to screen readers either.
    if (!isInteractive())
        return {};
    return {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()};
}

void DSCheckRow::doAccessibleAction(const QString& name)
{
    if (name == QAccessibleActionInterface::toggleAction() || name == QAccessibleActionInterface::pressAction())
        activate();
}

// The title has no line limit. At 320 px it gets 320 - 68 = 252 px; three lines of 22 px make 66 +
// 16 = 82, above the least height of 48.
int DSCheckRow::heightForWidth(int width) const
{
    const QFont font = T::body().font;
    const qreal textW = width - rowSide - boxSlot - boxGap - rowSide;
    const int lines = qMax(1, int(wrapLines(m_title, font, textW).size()));
    return int(std::ceil(qMax(rowMinHeight, linesHeight(lines, font) + 2 * rowPadV)));
}

QSize DSCheckRow::sizeHint() const
{
    const qreal text = QFontMetricsF(T::body().font).horizontalAdvance(m_title);
    const int w = int(std::ceil(2 * rowSide + boxSlot + boxGap + text));
    return {w, heightForWidth(w)};
}

QSize DSCheckRow::minimumSizeHint() const { return {int(2 * rowSide + boxSlot + boxGap + 24), int(rowMinHeight)}; }

void DSCheckRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    QPainterPath whole;
    whole.addRect(rect());
    paintInkLayer(p, whole, c.ink);

    const bool on = isInteractive();
    const QRectF box = boxRect();
    if (m_value) {
        QPainterPath fill;
        fill.addRoundedRect(box, 2, 2);
        p.fillPath(fill, on ? c.accent : c.inkTertiary);
        QPainterPath tick;
        // The points are shares of the box, so the tick scales with boxSize: at 18 px it runs from
        // about (4, 9.4) over (7.6, 13) to (14.4, 5.4).
        tick.moveTo(box.left() + 0.22 * boxSize, box.top() + 0.52 * boxSize);
        tick.lineTo(box.left() + 0.42 * boxSize, box.top() + 0.72 * boxSize);
        tick.lineTo(box.left() + 0.80 * boxSize, box.top() + 0.30 * boxSize);
        p.setPen(QPen(c.surface, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(on ? c.outline : DS::alpha(c.outline, 0.5), 1.5));
        p.setBrush(Qt::NoBrush);
        // Drawn in by half the 1.5 px line, so the empty box has the same outer size as the filled
        // one.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
    }

    const QFont font = T::body().font;
    const qreal textX = rowSide + boxSlot + boxGap;
    const qreal textW = width() - textX - rowSide;
    const QStringList lines = wrapLines(m_title, font, textW);
    const qreal blockH = linesHeight(int(lines.size()), font);
    drawLines(p, lines, font, on ? c.ink : c.inkTertiary, QPointF(textX, (height() - blockH) / 2), textW);
    if (showsFocusRing())
        DS::paintFocusRing(p, box.adjusted(-4, -4, 4, 4), 6);
}

// ---- DSToggleRow ----

namespace {
constexpr qreal trackW = 52;
constexpr qreal trackH = 32;
constexpr qreal switchGap = 16;
} // namespace

DSToggleRow::DSToggleRow(const QString& title, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : DSPressable(parent), m_title(title), m_value(value), m_position(value ? 1 : 0)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_slide = new QVariantAnimation(this);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // m_position runs from 0 (off) to 1 (on), and the colours, outline and thumb are worked out
    // from it, so a repaint at each step is the whole animation.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toReal();
        update();
    });
    setOnChanged(std::move(onChanged));
}

void DSToggleRow::setTitle(const QString& title)
{
    m_title = title;
    updateGeometry();
    update();
}

void DSToggleRow::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    updateGeometry();
    update();
}

void DSToggleRow::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    const qreal target = value ? 1 : 0;
    m_slide->stop();
    // On screen the switch slides from where it is now, so a change during a slide turns round
    // without a jump; out of sight it goes straight to the end. m_value has already changed, so
    // what screen readers are told does not wait for the slide.
    if (isVisible()) {
        m_slide->setDuration(DS::motion(120));
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        m_position = target;
    }
    update();
    announceState(this, false, true);
}

void DSToggleRow::setOnChanged(std::function<void(bool)> onChanged)
{
    m_onChanged = std::move(onChanged);
    if (m_onChanged)
        setOnTap([this] {
            // The copy keeps the function alive while it runs, even if it calls setOnChanged().
            const auto onChanged = m_onChanged;
            onChanged(!m_value);
        });
    else
        setOnTap({});
}

QRectF DSToggleRow::switchRect() const { return {width() - trackW, height() / 2.0 - trackH / 2, trackW, trackH}; }

QColor DSToggleRow::trackColor() const { return DS::blend(DS::palette().surfaceAlt, DS::palette().accentStrong, m_position); }

QColor DSToggleRow::thumbColor() const { return DS::blend(DS::palette().outline, DS::palette().onAccent, m_position); }

void DSToggleRow::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.checkable = true;
    state.checked = m_value;
}

QStringList DSToggleRow::accessibleActionNames() const
{
    if (!isInteractive())
        return {};
    return {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()};
}

void DSToggleRow::doAccessibleAction(const QString& name)
{
    if (name == QAccessibleActionInterface::toggleAction() || name == QAccessibleActionInterface::pressAction())
        activate();
}

qreal DSToggleRow::textWidth(qreal width) const { return width - trackW - switchGap; }

int DSToggleRow::heightForWidth(int width) const
{
    const QFont title = T::callout().font;
    const QFont sub = T::caption().font;
    const qreal w = textWidth(width);
    qreal h = linesHeight(qMax(1, int(wrapLines(m_title, title, w).size())), title);
    if (!m_subtitle.isEmpty())
        h += linesHeight(int(wrapLines(m_subtitle, sub, w).size()), sub);
    // The least height is 48, which is also the 32 px switch with 8 px above and below. A 20 px
    // title with two subtitle lines of 16 px needs 20 + 32 + 16 = 68.
    return int(std::ceil(qMax(qMax(rowMinHeight, trackH + 2 * rowPadV), h + 2 * rowPadV)));
}

QSize DSToggleRow::sizeHint() const
{
    const qreal text = qMax(QFontMetricsF(T::callout().font).horizontalAdvance(m_title),
                            QFontMetricsF(T::caption().font).horizontalAdvance(m_subtitle));
    const int w = int(std::ceil(text + switchGap + trackW));
    return {w, heightForWidth(w)};
}

QSize DSToggleRow::minimumSizeHint() const { return {int(trackW + switchGap + 40), int(rowMinHeight)}; }

void DSToggleRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    const bool on = isInteractive();
    QPainterPath whole;
    whole.addRect(rect());
    paintInkLayer(p, whole, c.ink);

    const QFont titleFont = T::callout().font;
    const QFont subFont = T::caption().font;
    const qreal w = textWidth(width());
    const QStringList titleLines = wrapLines(m_title, titleFont, w);
    const QStringList subLines = wrapLines(m_subtitle, subFont, w);
    const qreal blockH = linesHeight(int(titleLines.size()), titleFont) + linesHeight(int(subLines.size()), subFont);
    qreal y = (height() - blockH) / 2;
    drawLines(p, titleLines, titleFont, on ? c.ink : c.inkTertiary, QPointF(0, y), w);
    y += linesHeight(int(titleLines.size()), titleFont);
    drawLines(p, subLines, subFont, on ? c.inkSecondary : c.inkTertiary, QPointF(0, y), w);

    // The switch: the thumb grows from 16 to 24 px as it slides to the on side.
    const QRectF track = switchRect();
    p.save();
    if (!on)
        p.setOpacity(0.38);
    QPainterPath trackPath;
    // The 2 px outline needs the track drawn in by 1, and the radius shrinks with it to 15, half
    // of the remaining height of 30.
    trackPath.addRoundedRect(track.adjusted(1, 1, -1, -1), trackH / 2 - 1, trackH / 2 - 1);
    p.fillPath(trackPath, trackColor());
    if (m_position < 1)
        p.strokePath(trackPath, QPen(DS::alpha(c.outline, 1 - m_position), 2));
    const qreal thumb = 16 + 8 * m_position;
    // The thumb's middle runs from 16 to 36 within the 52 px track, so at rest it is 16 px from
    // the nearer end; at 0.5 it is at 26, with a thumb of 20 px.
    const qreal cx = track.left() + trackH / 2 + m_position * (trackW - trackH);
    p.setPen(Qt::NoPen);
    p.setBrush(thumbColor());
    p.drawEllipse(QPointF(cx, track.center().y()), thumb / 2, thumb / 2);
    p.restore();
    if (showsFocusRing())
        DS::paintFocusRing(p, track.adjusted(-3, -3, 3, 3), trackH / 2 + 3);
}

// ---- DSDayChip ----

namespace {
constexpr qreal dayPadV = 8;

QFont dayNumberFont() { return T::numeric(T::headline()).withSize(18).font; }
QFont subLabelFont() { return T::numeric(T::micro()).font; }

// The same for every chip while the fonts stay: worked out once for them. Working it out also
// loads the fonts' engines for the scripts the chips show, which takes milliseconds the first
// time, on this thread.
QSize dayChipSize()
{
    struct Kept {
        QFont micro, day, sub;
        QSize size;
    };
    static std::optional<Kept> kept;
    const QFont micro = T::micro().font;
    const QFont day = dayNumberFont();
    const QFont sub = subLabelFont();
    // Measures again when one of the three fonts differs from those kept. The result is 52 px wide
    // and as high as the three lines with 8 px above and below.
    if (!kept || kept->micro != micro || kept->day != day || kept->sub != sub) {
        DS::prepareFonts({micro, day, sub});
        qreal h = 2 * dayPadV;
        for (const QFont& font : {micro, day, sub})
            h += QFontMetricsF(font).height();
        kept = Kept{micro, day, sub, QSize(52, int(std::ceil(h)))};
    }
    return kept->size;
}
} // namespace

DSDayChip::DSDayChip(const QDateTime& date, const QString& weekdayLabel, const QString& semanticLabel, bool selected,
                     std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_date(date), m_weekday(weekdayLabel), m_semanticLabel(semanticLabel), m_selected(selected)
{
    setFixedWidth(52);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fade = v.toReal();
        update();
    });
    setChipOnTap(std::move(onTap));
}

void DSDayChip::setDate(const QDateTime& date)
{
    m_date = date;
    update();
}

void DSDayChip::setWeekdayLabel(const QString& label)
{
    if (label == m_weekday)
        return;
    m_weekday = label;
    update();
}

void DSDayChip::setSemanticLabel(const QString& label) { m_semanticLabel = label; }
void DSDayChip::setSemanticValue(const QString& value) { m_semanticValue = value; }

void DSDayChip::setSubLabel(const QString& subLabel)
{
    if (subLabel == m_subLabel)
        return;
    m_subLabel = subLabel;
    update();
}

void DSDayChip::setSubColor(std::optional<QColor> color)
{
    if (color == m_subColor)
        return;
    m_subColor = std::move(color);
    update();
}

// Without a stored start colour the target is shown as it is. After a finished fade m_fade is 1
// and the mix equals the target, so the start colour can stay and a new palette still shows at the
// next paint.
QColor DSDayChip::shownFill() const { return m_fromFill.isValid() ? mix(m_fromFill, targetFill(), m_fade) : targetFill(); }

QColor DSDayChip::shownBorder() const
{
    return m_fromBorder.isValid() ? mix(m_fromBorder, targetBorder(), m_fade) : targetBorder();
}

// Reads the shown colours before it runs change(), since they depend on the very fields change()
// alters, and makes them the start of a new fade to the new target. On a chip that is not visible
// the fade counts as finished at once.
template <typename Change>
void DSDayChip::fadeAfter(Change change)
{
    // The fade starts from the colours shown at this moment, so a change during a fade does not jump.
    const QColor fill = shownFill();
    const QColor border = shownBorder();
    change();
    m_fromFill = fill;
    m_fromBorder = border;
    m_anim->stop();
    if (isVisible()) {
        m_fade = 0;
        m_anim->setDuration(DS::motion(120));
        m_anim->start();
    } else {
        m_fade = 1;
    }
    update();
}

void DSDayChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    fadeAfter([&] { m_selected = selected; });
    announceState(this, true, true);
}

void DSDayChip::setMuted(bool muted)
{
    if (m_muted == muted)
        return;
    fadeAfter([&] { m_muted = muted; });
}

void DSDayChip::setChipOnTap(std::function<void()> onTap) { setOnTap(withSelectionClick(std::move(onTap))); }

QColor DSDayChip::targetFill() const
{
    const Palette& c = DS::palette();
    // Selection wins over muting, here as in dayColor().
    return m_selected ? c.accentStrong : (m_muted ? c.surfaceAlt : c.surface);
}

QColor DSDayChip::targetBorder() const
{
    // A hairline of alpha 0 instead of no border lets the fade change the alpha alone, without
    // passing through another colour.
    return m_selected ? DS::alpha(DS::palette().hairline, 0) : DS::palette().hairline;
}

QColor DSDayChip::dayColor() const
{
    if (m_selected)
        return DS::palette().onAccent;
    return m_muted ? DS::palette().inkTertiary : DS::palette().ink;
}

QColor DSDayChip::subLabelColor() const
{
    if (m_selected)
        return DS::palette().onAccent;
    // A colour set by the owner applies while the chip is not selected; on the accent fill the sub
    // label is drawn in onAccent.
    return m_subColor.value_or(DS::palette().inkTertiary);
}

QString DSDayChip::dayText() const { return QString::number(m_date.date().day()); }

void DSDayChip::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.selectable = true;
    state.selected = m_selected;
}

QSize DSDayChip::sizeHint() const
{
    return dayChipSize();
}

// Called ahead, this does the slow first measurement, and later size hints find the result kept.
void DSDayChip::prepareFonts()
{
    (void)dayChipSize();
}

QSize DSDayChip::minimumSizeHint() const { return sizeHint(); }

void DSDayChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel for the border is left in both states, so the shape keeps its size while the
    // border fades.
    const QPainterPath shape = roundedShape(rect(), 12, 1);
    p.fillPath(shape, shownFill());
    const QColor border = shownBorder();
    if (border.alphaF() > 0)
        p.strokePath(shape, QPen(border, 1));
    paintInkLayer(p, shape, m_selected ? DS::palette().onAccent : DS::palette().ink);

    const TextStyle micro = T::micro();
    const QFont dayFont = dayNumberFont();
    const QFont subFont = subLabelFont();
    const qreal h1 = QFontMetricsF(micro.font).height();
    const qreal h2 = QFontMetricsF(dayFont).height();
    const qreal h3 = QFontMetricsF(subFont).height();
    // The third line counts even without a sub label, so weekday and day number stand at the same
    // height in chips with and without one.
    qreal y = (height() - h1 - h2 - h3) / 2;
    p.setFont(micro.font);
    p.setPen(m_selected ? DS::palette().onAccent : micro.color);
    p.drawText(QRectF(0, y, width(), h1), Qt::AlignCenter, m_weekday.toUpper());
    y += h1;
    p.setFont(dayFont);
    p.setPen(dayColor());
    p.drawText(QRectF(0, y, width(), h2), Qt::AlignCenter, dayText());
    y += h2;
    p.setFont(subFont);
    p.setPen(subLabelColor());
    // 2 px stay free on each side, which leaves 48 of the 52 px before the sub label is elided.
    p.drawText(QRectF(2, y, width() - 4, h3), Qt::AlignCenter,
               m_subLabel.isEmpty() ? u" "_s
                                    : QFontMetricsF(subFont).elidedText(m_subLabel, Qt::ElideRight, width() - 4));
    if (showsFocusRing())
        DS::paintFocusRing(p, rect(), 12);
}

// ---- DSTimeChip ----

DSTimeChip::DSTimeChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_label(label), m_selected(selected)
{
    // The size is fixed, so a new label is just repainted and gets no more room.
    setFixedSize(78, 48);
    setChipOnTap(std::move(onTap));
}

void DSTimeChip::setLabel(const QString& label)
{
    m_label = label;
    update();
}

void DSTimeChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    announceState(this, true, true);
}

void DSTimeChip::setChipOnTap(std::function<void()> onTap) { setOnTap(withSelectionClick(std::move(onTap))); }

QColor DSTimeChip::fillColor() const { return m_selected ? DS::palette().accentStrong : DS::palette().surface; }
QColor DSTimeChip::contentColor() const { return m_selected ? DS::palette().onAccent : DS::palette().ink; }

void DSTimeChip::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.selectable = true;
    state.selected = m_selected;
}

void DSTimeChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedShape(rect(), 8, m_selected ? 0 : 1);
    p.fillPath(shape, fillColor());
    if (!m_selected)
        p.strokePath(shape, QPen(DS::alpha(DS::palette().outline, 0.6), 1));
    paintInkLayer(p, shape, contentColor());
    p.setFont(T::numeric(T::callout()).withWeight(700).font);
    p.setPen(contentColor());
    p.drawText(rect(), Qt::AlignCenter, m_label);
    if (showsFocusRing())
        DS::paintFocusRing(p, rect(), 8);
}

// DSChipGrid and DSChipRow ask this to pick their Tab stop. Three chip classes count; null and
// other widgets, a selected DSSelectTile among them, give false, so a new kind of chip has to be
// added here.
bool DS::isSelectedChip(const QWidget* widget)
{
    if (const auto* chip = qobject_cast<const DSChip*>(widget))
        return chip->isSelected();
    if (const auto* day = qobject_cast<const DSDayChip*>(widget))
        return day->isSelected();
    if (const auto* time = qobject_cast<const DSTimeChip*>(widget))
        return time->isSelected();
    return false;
}
