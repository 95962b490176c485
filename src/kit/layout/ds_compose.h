#pragma once

// Building blocks screens are composed of: zero-margin rows and columns, wrapped texts, the page
// with an app bar, a form step (heading, line, fields, actions) and the bottom action bar.

#include "kit/controls/ds_button.h"
#include "kit/ds_text.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <functional>

class DSAppBar;
class DSPage;
class DSSectionHeader;
class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;

namespace ui {

// A column (or row) layout on `w` without margins.
QVBoxLayout* column(QWidget* w, int spacing = 0);
QHBoxLayout* row(QWidget* w, int spacing = 0);
// The same without a widget, to nest in another layout.
QVBoxLayout* column(int spacing = 0);
QHBoxLayout* row(int spacing = 0);

// Retires a widget that may be inside its own tap: hidden and nameless at once, deleted at the
// next turn of the loop.
void retire(QWidget* w);
// Takes all but the last `keep` items (a closing stretch, say) out of the layout, retiring their
// widgets.
void clearLayout(QLayout* layout, int keep = 0);
// Puts `rows` into the layout in order, in place of all it held, and shows them at once: its other
// widgets are retired, and `between` (when given) makes the separator of each pair of neighbours.
// Separators made by `between` are taken again for the next rows of the same layout.
void setRows(QBoxLayout* layout, const QList<QWidget*>& rows, const std::function<QWidget*()>& between = {});
// As setRows, for a caller that keeps widgets for later: those that leave the layout are hidden,
// not retired. Each row goes in with the alignment.
void placeRows(QBoxLayout* layout, const QList<QWidget*>& rows, const std::function<QWidget*()>& between = {},
               Qt::Alignment alignment = {});
// Runs a change that shows many children inside `widget`: the layouts from it up to its window are
// held meanwhile and laid out once after, where showing each child would lay them all out again.
void withLayoutsHeld(QWidget* widget, const std::function<void()>& change);

// A word-wrapped text in the style.
DSText* wrappedText(DSText::StyleFn style, QWidget* parent = nullptr, const QString& text = {});
// A word-wrapped text in the style, drawn in the secondary ink.
DSText* secondaryText(DSText::StyleFn style, QWidget* parent = nullptr, const QString& text = {});

// The screen as an app bar over a page: the screen gets a zero-margin column holding both.
struct BarPage {
    DSAppBar* bar;
    DSPage* page;
};
BarPage pageWithBar(QWidget* screen);
// The screen as one page filling it.
DSPage* fullPage(QWidget* screen);
// The screen as the kit's backdrop under a scroller of its own (a DSList, a scroll area) that
// takes the free height; returns the screen's column, for what stays under the scroller (a pinned
// bar, say).
QVBoxLayout* backdropPage(QWidget* screen, QWidget* scroller);

// A titled part of a page: the section header, 12 px, then what the caller adds to `column`.
struct Section {
    QWidget* widget;
    QVBoxLayout* column;
    DSSectionHeader* header;
};
Section section(const QString& title, QWidget* parent = nullptr);

} // namespace ui

// A widget that paints the screen background; the body of screens that scroll without a page. It
// paints every pixel of its box, so nothing is painted under it first.
class DSBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit DSBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// One step of a form: a heading in the title style, then the step's parts top to bottom, each
// placed a given gap below the one before.
class DSFormStep : public QWidget {
    Q_OBJECT
public:
    explicit DSFormStep(QWidget* parent = nullptr);

    DSText* title() const { return m_title; }
    // A secondary callout line.
    DSText* addLine(int gap);
    template <typename W>
    W* add(W* part, int gap, Qt::Alignment alignment = {})
    {
        addPart(part, gap, alignment);
        return part;
    }
    void addLayout(QLayout* layout, int gap);

private:
    void addPart(QWidget* part, int gap, Qt::Alignment alignment);

    QVBoxLayout* m_rows;
    DSText* m_title;
};

// The bar of actions under a step of a wizard: a primary button filling the row and, when added,
// a secondary one of fixed width before it. A hidden leading button leaves no gap.
class DSActionBar : public QWidget {
    Q_OBJECT
public:
    explicit DSActionBar(QWidget* parent = nullptr);

    DSButton* primary() const { return m_primary; }
    // Adds the leading button (once) and returns it.
    DSButton* addLeading(const DSButtonStyle& style = DS::st::secondary, int width = leadingWidth);
    DSButton* leading() const { return m_leading; }

    static constexpr int leadingWidth = 120;

private:
    QHBoxLayout* m_row;
    DSButton* m_primary;
    DSButton* m_leading = nullptr;
};
