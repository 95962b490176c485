/*
 * Builds zero-margin box layouts and the screens and form parts made from them, and swaps the rows
 * of a layout already on show. The setters that replace rows both go through one routine, which
 * empties the layout, sorts out the widgets that leave, then adds the new rows with separators
 * between them. That work runs with the layouts from the parent widget up to its window disabled,
 * so they are laid out once when it is done. The widgets at the end are thin users of the same
 * column and row helpers.
 */
#include "kit/layout/ds_compose.h"

#include "kit/ds.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/navigator.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVarLengthArray>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace ui {

namespace {

template <typename Layout>
Layout* bare(Layout* layout, int spacing)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QVBoxLayout* column(QWidget* w, int spacing) { return bare(new QVBoxLayout(w), spacing); }
QHBoxLayout* row(QWidget* w, int spacing) { return bare(new QHBoxLayout(w), spacing); }
QVBoxLayout* column(int spacing) { return bare(new QVBoxLayout, spacing); }
QHBoxLayout* row(int spacing) { return bare(new QHBoxLayout, spacing); }

void retire(QWidget* w)
{
    w->hide();
    // A lookup by object name must find the replacement, not this widget, which lives on until the
    // event loop deletes it.
    w->setObjectName(QString());
    w->deleteLater();
}

void clearLayout(QLayout* layout, int keep)
{
    // Items go from the front, so the last `keep` stay in order: with 5 items and keep 1, four are
    // taken. A spacer has no widget and is only deleted.
    while (layout->count() > keep) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget())
            retire(w);
        // takeAt hands the item over to us; deleting it leaves its widget alive, which is why
        // retire deals with the widget separately.
        delete item;
    }
}

namespace {

// Marks the separators setRows made, so that the next rows take them again.
constexpr char betweenMark[] = "dsBetweenRows";

void putRows(QBoxLayout* layout, const QList<QWidget*>& rows, const std::function<QWidget*()>& between,
             Qt::Alignment alignment, bool retireLeavers)
{
    // Staying rows are taken out with the rest and added again below, so their order always
    // follows `rows`; the set only spares them from being hidden or retired.
    const QSet<QWidget*> staying(rows.cbegin(), rows.cend());
    QList<QWidget*> separators;
    while (layout->count() > 0) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget(); w && !staying.contains(w)) {
            // Old separators are collected only when the new rows want separators; otherwise they
            // are treated like any other leaver.
            if (between && w->property(betweenMark).toBool())
                separators.append(w);
            else if (retireLeavers)
                retire(w);
            else
                w->hide();
        }
        delete item;
    }
    // Three rows need two separators: with four left from before, the first two are used again and
    // the last two retired below; with one left, between() makes the second.
    qsizetype reused = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0 && between) {
            QWidget* separator = reused < separators.size() ? separators.at(reused++) : between();
            separator->setProperty(betweenMark, true);
            layout->addWidget(separator);
            separator->show();
        }
        layout->addWidget(rows.at(i), 0, alignment);
        // A row kept from before may have been hidden by a layout it left.
        rows.at(i)->show();
    }
    // Surplus separators are retired even for placeRows, since this layout made them and no caller
    // keeps them.
    for (; reused < separators.size(); ++reused)
        retire(separators.at(reused));
}

} // namespace

void setRows(QBoxLayout* layout, const QList<QWidget*>& rows, const std::function<QWidget*()>& between)
{
    withLayoutsHeld(layout->parentWidget(), [&] { putRows(layout, rows, between, {}, true); });
}

void placeRows(QBoxLayout* layout, const QList<QWidget*>& rows, const std::function<QWidget*()>& between,
               Qt::Alignment alignment)
{
    withLayoutsHeld(layout->parentWidget(), [&] { putRows(layout, rows, between, alignment, false); });
}

void withLayoutsHeld(QWidget* widget, const std::function<void()>& change)
{
    // A child shown in a visible parent lays out every layout above it at once; held (disabled),
    // they wait and are laid out here once, innermost first, as a single show would. Inside a
    // change that holds them already, the outer one lays them out.
    struct Held {
        // The change may delete a layout, so each is checked again before use.
        QPointer<QLayout> layout;
        QSize size;
    };
    QVarLengthArray<Held, 16> held;
    // Stops after the window itself, so the layouts of a dialog's parent window are untouched. A
    // null widget, as from a layout not yet installed, holds nothing and the change just runs.
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (QLayout* l = w->layout(); l && l->isEnabled()) {
            l->setEnabled(false);
            held.append({l, w->size()});
        }
    }
    change();
    // All are enabled before any is activated, so no layout above is still disabled while an inner
    // one is laid out.
    for (const Held& h : held) {
        if (h.layout)
            h.layout->setEnabled(true);
    }
    for (const Held& h : held) {
        QWidget* w = h.layout ? h.layout->parentWidget() : nullptr;
        if (!w || !w->isVisible())
            continue;
        // A resize the held layout let pass is laid out again; otherwise only what the change
        // invalidated is.
        if (w->size() != h.size)
            h.layout->invalidate();
        h.layout->activate();
    }
}

DSText* wrappedText(DSText::StyleFn style, QWidget* parent, const QString& text)
{
    auto* label = new DSText(text, std::move(style), parent);
    label->setWordWrap(true);
    return label;
}

DSText* secondaryText(DSText::StyleFn style, QWidget* parent, const QString& text)
{
    DSText* label = wrappedText(std::move(style), parent, text);
    label->setColorFn([] { return DS::palette().inkSecondary; });
    return label;
}

BarPage pageWithBar(QWidget* screen)
{
    QVBoxLayout* layout = column(screen);
    auto* bar = new DSAppBar(screen);
    layout->addWidget(bar);
    auto* page = new DSPage(screen);
    layout->addWidget(page, 1);
    return {bar, page};
}

DSPage* fullPage(QWidget* screen)
{
    QVBoxLayout* layout = column(screen);
    auto* page = new DSPage(screen);
    layout->addWidget(page);
    return page;
}

QVBoxLayout* backdropPage(QWidget* screen, QWidget* scroller)
{
    QVBoxLayout* layout = column(screen);
    auto* backdrop = new DSBackdrop(screen);
    // Adding the scroller to the backdrop's column also makes it the backdrop's child, whatever
    // its parent was.
    column(backdrop)->addWidget(scroller, 1);
    layout->addWidget(backdrop, 1);
    return layout;
}

Section section(const QString& title, QWidget* parent)
{
    auto* w = new QWidget(parent);
    QVBoxLayout* col = column(w);
    auto* header = new DSSectionHeader(title, {}, {}, w);
    col->addWidget(header);
    col->addSpacing(DS::Space::m);
    return {w, col, header};
}

} // namespace ui

// The attribute holds only while paintEvent fills the whole box; any part left out would keep
// stale pixels.
DSBackdrop::DSBackdrop(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void DSBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::palette().background);
}

DSFormStep::DSFormStep(QWidget* parent) : QWidget(parent), m_rows(ui::column(this))
{
    m_title = ui::wrappedText(T::title, this);
    m_title->setAccessibleRole(QAccessible::Heading);
    m_rows->addWidget(m_title);
}

DSText* DSFormStep::addLine(int gap) { return add(ui::secondaryText(T::callout, this), gap); }

void DSFormStep::addPart(QWidget* part, int gap, Qt::Alignment alignment)
{
    // The gap is an item of its own, so it stays when the part below it is hidden.
    if (gap > 0)
        m_rows->addSpacing(gap);
    part->setParent(this);
    m_rows->addWidget(part, 0, alignment);
}

void DSFormStep::addLayout(QLayout* layout, int gap)
{
    if (gap > 0)
        m_rows->addSpacing(gap);
    m_rows->addLayout(layout);
}

DSActionBar::DSActionBar(QWidget* parent) : QWidget(parent), m_row(ui::row(this, DS::Space::s))
{
    m_row->setContentsMargins(DS::Space::l, DS::Space::s, DS::Space::l, DS::Space::m);
    m_primary = new DSButton(QString(), {}, this);
    m_row->addWidget(m_primary, 1);
}

// Only the first call uses the style and width; later calls return the same button unchanged.
DSButton* DSActionBar::addLeading(const DSButtonStyle& style, int width)
{
    if (!m_leading) {
        m_leading = new DSButton(QString(), style, {}, this);
        m_leading->setFixedWidth(width);
        m_row->insertWidget(0, m_leading);
    }
    return m_leading;
}
