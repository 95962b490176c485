#pragma once

// A virtualised list: one scroll area that paints its rows through a delegate, so a list of any
// length costs only what is in view. Row heights live in a running sum (DSListLayout); rows with
// real controls take widgets from a pool for the rows in view and give them back as they leave.
//
// A list screen uses a DSList in place of a DSPage: the list is the page's own scroller. The blocks
// that would sit above the rows (a title, a search field, chips, totals) go in with addHeaderBlock()
// and scroll with the rows in the same centred column a DSPage lays out (at most DS::Width::column wide, 16 px
// at the sides, 12 px above, 32 px below, blocks 20 px apart). Rows are numbered from 0 after the
// blocks; the delegate never sees the blocks.
//
// Rows come in two frames. Card rows sit on the kit's surface card, grouped with the card rows
// next to them under one rounded outline with hairline dividers between them (as a DSGroup draws
// them); the list paints the card, the selection tint, the hover and press ink and the focus ring,
// and the delegate paints the row's content. Plain rows (section titles, rows that draw their own
// card) get only the focus ring; the delegate paints the rest, with paintStateLayer() at hand.
//
// A list may also run sideways (setOrientation): a strip of rows side by side, scrolled across,
// as wide as the rows' "heights" say and as tall as the list, with no header blocks and plain
// frames only; Left and Right move the current row, and the wheel scrolls it across.
//
// The list keeps no data: after the data changes the owner says what changed (reset, rowsChanged,
// rowsInserted, rowsRemoved) and the list asks the delegate again, lazily. The row at the top of
// the view stays where it is across inserts and removals above it, and across a reset when the
// delegate gives row ids; with ids a reset also leaves a row that is there again its widget.

#include "kit/ds_focus.h"
#include "kit/ds_tokens.h"
#include "kit/list/ds_list_layout.h"

#include <QCoro/QCoroTask>
#include <QtGui/QAccessible>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DSPullRefresh;
class QPainterPath;
class QTimer;
class QVariantAnimation;

// What a row is showing as it is painted.
struct DSListRowState {
    bool hovered = false;
    bool pressed = false;
    bool focused = false;  // the current row, with the keyboard focus ring shown
    bool selected = false; // as the delegate says
};

enum class DSListFrame { card, plain };

class DSListDelegate {
public:
    virtual ~DSListDelegate() = default;

    virtual int count() const = 0;
    // The row's height at the list's column width (in a sideways list: its width at the list's
    // height). Asked lazily and remembered until the row,
    // the data or the width changes, so it may measure; it is asked for every row before the
    // scroll bar knows its range, so it should be cheap (a few cases, or a measure kept per width).
    virtual int rowHeight(int row, int width) const = 0;
    // The one height every row has at this width, when they share one: then no per-row heights
    // are kept or asked.
    virtual std::optional<int> uniformRowHeight(int width) const
    {
        Q_UNUSED(width);
        return std::nullopt;
    }
    // Paints the row's content into rect (list-viewport coordinates; the painter is clipped to it).
    virtual void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const = 0;
    // What a screen reader reads for the row.
    virtual QString accessibleText(int row) const = 0;
    // What it reads after the name: what activating the row does, say ("" for nothing).
    virtual QString accessibleDescription(int row) const
    {
        Q_UNUSED(row);
        return {};
    }
    virtual QAccessible::Role accessibleRole(int row) const
    {
        return isActivatable(row) ? QAccessible::Button : QAccessible::ListItem;
    }

    virtual DSListFrame frame(int row) const
    {
        Q_UNUSED(row);
        return DSListFrame::card;
    }
    // Whether paintRow() draws the row's focus ring itself (state.focused), in place of the list's.
    virtual bool paintsFocusRing(int row) const
    {
        Q_UNUSED(row);
        return false;
    }
    // Where the divider above a card row starts, from the row's left edge; negative for none.
    virtual int dividerIndent(int row) const
    {
        Q_UNUSED(row);
        return 60;
    }
    // Whether the keyboard's current row may stop here (section titles say no).
    virtual bool isFocusable(int row) const
    {
        Q_UNUSED(row);
        return true;
    }
    // Whether a tap, Enter or Space on the row calls activate().
    virtual bool isActivatable(int row) const
    {
        Q_UNUSED(row);
        return false;
    }
    // May change the data, reset the list or delete it.
    virtual void activate(int row) { Q_UNUSED(row); }
    virtual bool isSelected(int row) const
    {
        Q_UNUSED(row);
        return false;
    }
    // The id of the row's record; with ids, reset() keeps the top row and the current row.
    virtual QString rowId(int row) const
    {
        Q_UNUSED(row);
        return {};
    }

    // Rows with real controls: a kind of 0 or more takes a pooled widget of that kind while the row
    // is in view (or within the preload margin). createWidget() makes one of the kind, parented to
    // the list; bindWidget() fills it for a row, and is called again whenever the row changes or the
    // widget is taken over by another row. The widget is placed at widgetRect().
    virtual int widgetKind(int row) const
    {
        Q_UNUSED(row);
        return -1;
    }
    virtual QWidget* createWidget(int kind, QWidget* parent)
    {
        Q_UNUSED(kind);
        Q_UNUSED(parent);
        return nullptr;
    }
    virtual void bindWidget(int row, QWidget* widget)
    {
        Q_UNUSED(row);
        Q_UNUSED(widget);
    }
    virtual QRect widgetRect(int row, const QRect& rowRect) const
    {
        Q_UNUSED(row);
        return rowRect;
    }
    // The widget left its row and waits, hidden, for another.
    virtual void releaseWidget(QWidget* widget) { Q_UNUSED(widget); }

    // The last row came within the preload margin: fetch the next page. Called once for a row
    // count; again only after the count changes. Called from the event loop, never from a paint.
    virtual void loadMore() {}
};

class DSList : public QAbstractScrollArea, public DS::FocusGroup {
    Q_OBJECT
public:
    enum class ScrollHint { ensureVisible, top, center };

    explicit DSList(QWidget* parent = nullptr);
    ~DSList() override;

    // The delegate is not owned and must outlive the list (or be replaced by nullptr first).
    void setDelegate(DSListDelegate* delegate);
    // Another delegate for the same page (one list showing two kinds of rows in turn): the list
    // resets as after new data, so the view and the current row stay as reset() keeps them; the
    // old delegate's widgets are dropped. The same delegate only resets.
    void swapDelegate(DSListDelegate* delegate);
    DSListDelegate* delegate() const { return m_delegate; }

    // Blocks above the rows, in order, scrolling with them (owned by the list).
    void addHeaderBlock(QWidget* block);
    int headerBlockCount() const { return int(m_headers.size()); }
    QWidget* headerBlock(int index) const { return m_headers.value(index); }
    void setMaxWidth(int maxWidth);
    // The room before the first row (12 by default) and after the last (32).
    void setTopPadding(int padding);
    void setBottomPadding(int padding);
    // Top to bottom (the default), or side by side.
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    // Sideways: the ends the list runs on past fade out, as a chip row's do.
    void setEndFades(bool on);
    // How far beyond the view rows get their widgets and the end calls loadMore(); one view
    // height when negative (the default).
    void setPreloadMargin(int pixels);
    // Pull-to-refresh, as a DSPage has it: F5, Ctrl+R, or scrolling up past the top runs the
    // callback once at a time, with a spinner over the top of the list.
    using Refresh = std::function<QCoro::Task<>()>;
    void setOnRefresh(Refresh onRefresh);
    void refresh();
    bool isRefreshing() const;

    // Everything may have changed: count, order, heights.
    void reset();
    // Rows first..last changed in place (content or height).
    void rowsChanged(int first, int last);
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);

    int count() const { return m_layout.count(); }
    // The keyboard's current row (-1 for none).
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void scrollToRow(int row, ScrollHint hint = ScrollHint::ensureVisible);
    // Runs the row's activation, as a tap would.
    void activateRow(int row);

    // For the keyboard the list is one Tab stop, after the controls of its header blocks: arrows
    // move the current row, Right (Down in a sideways list) goes into the current row's widget and
    // Left (Up) comes back; the row widgets are no Tab stops of their own.
    QList<QWidget*> tabStops(const QList<QWidget*>& inside) const override;
    QWidget* stopFor(QWidget* inside) const override;
    // The row a widget inside a row widget belongs to (-1 for none: a header block's control, say).
    int rowOfWidget(const QWidget* w) const;
    // Scrolls a header block's control or a row widget into view.
    void ensureWidgetVisible(QWidget* w);

    // Geometry, in viewport coordinates.
    QRect rowRect(int row) const;
    int rowAt(const QPoint& viewportPos) const;
    // The rows in view, as a half-open range [first, last).
    std::pair<int, int> visibleRows() const;
    // The rows that hold widgets: in view or within the preload margin.
    std::pair<int, int> preparedRows() const;
    // The top of row 0, in content coordinates (below the header blocks).
    int rowsTop() const;
    int contentHeight() const;
    QRect columnRect() const;
    const DSListLayout& layout() const { return m_layout; }

    // The widget bound to a row, if any; the widgets made so far (bound and idle).
    QWidget* widgetForRow(int row) const;
    int pooledWidgetCount() const;

    // The selection tint and the hover and press ink, over the shape.
    static void paintStateLayer(QPainter& painter, const QPainterPath& shape, const DSListRowState& state,
                                bool activatable);

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class DSListAccessible;
    friend class DSListRowAccessible;

    struct Bound {
        int row;
        int kind;
        QWidget* widget;
        QString id; // the row's id when it was bound
    };

    int columnWidth() const;
    int headerHeight() const;
    bool sideways() const { return m_orientation == Qt::Horizontal; }
    // The scroll bar along the rows, and the view's length along them.
    QScrollBar* axisBar() const;
    int extent() const;
    // Heights for the width in force; the anchor keeps its place.
    void relayout();
    void updateRange();
    void placeWidgets();
    void recycle(Bound& bound);
    // The bound and pooled widgets go (a new delegate makes its own).
    void dropWidgets();
    void captureAnchor();
    void restoreAnchor();
    int scrollTop() const;
    void setScrollTop(int y);
    void maybeLoadMore();
    void setHovered(int row);
    void updateRow(int row);
    void moveCurrent(int row, bool byKeyboard);
    int focusableFrom(int row, int step) const;
    // The keyboard: keys that came from a row's widget or go into it (true: handled); the row a
    // moving key goes to (-1: none to stop at; nothing for a key that does not move); the view
    // scrolled to show the row reached.
    bool keyFromRowWidget(QKeyEvent* e);
    // A key the list does not use: plain Left and Right of a list running down go on to the page.
    void passOn(QKeyEvent* e);
    std::optional<int> keyTarget(int key) const;
    void showReached(int target);
    void notifyFocus();
    void dropAccessibleRows();
    QAccessibleInterface* rowAccessible(int row) const;
    bool isCard(int row) const;
    void paintRowFrame(QPainter& p, int row, const QRect& rect, const DSListRowState& state) const;
    void paintRow(QPainter& p, int row);
    void forgetPainted();
    void warmNext();

    DSListDelegate* m_delegate = nullptr;
    DSListLayout m_layout;
    int m_width = -1; // the column width the heights are for
    QList<QWidget*> m_headers;
    int m_maxWidth = DS::Width::column;
    Qt::Orientation m_orientation = Qt::Vertical;
    int m_top = DS::Space::pageTop;
    int m_bottom = DS::Space::xxl;
    int m_preload = -1;
    int m_rowsTop = DS::Space::pageTop; // below the top padding and the header blocks, as of the last layout

    int m_current = -1;
    QString m_currentId;
    int m_hovered = -1;
    int m_pressed = -1;
    bool m_keyboardFocus = false;

    // The row at the top of the view and how far into it the view starts.
    int m_anchor = -1;
    int m_anchorOffset = 0;
    QString m_anchorId;
    int m_headerScroll = 0; // the scroll position while the view starts among the header blocks
    bool m_layingOut = false;

    std::vector<Bound> m_bound;
    // During a reset: the widgets bound before it, for rows that are there again by id.
    std::vector<Bound> m_stale;
    std::vector<std::vector<QWidget*>> m_idle; // per kind
    int m_made = 0;

    int m_loadMoreAskedAt = -1; // the count loadMore() was last called for
    bool m_loadMoreQueued = false;

    QVariantAnimation* m_wheel;
    int m_wheelTarget = 0;
    DSPullRefresh* m_pull;

    mutable QHash<int, QAccessible::Id> m_rowAccessibles;

    // The run of rows painted (or painted ahead) since the rows last changed, half-open.
    int m_paintedFrom = -1;
    int m_paintedTo = -1;
    QTimer* m_warm;
    QImage m_scratch;
    QWidget* m_fades = nullptr;
};
