#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/ds_pressable.h"
#include "kit/list/ds_list.h"
#include "kit/list/ds_list_layout.h"
#include "support/ui_test_util.h"

#include <QCoro/QCoroSignal>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// One row of the test data.
struct Item {
    QString id;
    int height = 40;
    DSListFrame frame = DSListFrame::card;
    bool focusable = true;
    bool activatable = true;
    int kind = -1;
    bool selected = false;
};

// A delegate over a vector of items that records what the list asks of it.
class ItemDelegate : public DSListDelegate {
public:
    std::vector<Item> items;
    std::optional<int> uniform;
    bool heightByWidth = false; // rows are 4000 / width px taller
    QList<int> activated;
    QList<int> painted;
    int loadMoreCalls = 0;
    std::function<void()> onLoadMore;
    std::function<void(int)> onActivate;
    QList<QPair<int, QWidget*>> binds;
    QList<QWidget*> released;

    int count() const override { return int(items.size()); }
    int rowHeight(int row, int width) const override
    {
        return items[size_t(row)].height + (heightByWidth && width > 0 ? 4000 / width : 0);
    }
    std::optional<int> uniformRowHeight(int) const override { return uniform; }
    void paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState&) const override
    {
        const_cast<ItemDelegate*>(this)->painted << row;
        p.drawText(rect, items[size_t(row)].id);
    }
    QString accessibleText(int row) const override { return u"Row "_s + items[size_t(row)].id; }
    DSListFrame frame(int row) const override { return items[size_t(row)].frame; }
    bool isFocusable(int row) const override { return items[size_t(row)].focusable; }
    bool isActivatable(int row) const override { return items[size_t(row)].activatable; }
    void activate(int row) override
    {
        activated << row;
        if (onActivate)
            onActivate(row);
    }
    bool isSelected(int row) const override { return items[size_t(row)].selected; }
    QString rowId(int row) const override { return items[size_t(row)].id; }
    int widgetKind(int row) const override { return items[size_t(row)].kind; }
    // Kind 0 is a text field, kind 1 a button.
    QWidget* createWidget(int kind, QWidget* parent) override
    {
        if (kind == 1) {
            auto* button = new DSPressable(parent);
            button->setOnTap([] {});
            return button;
        }
        if (kind == 2) {
            // A row of its own controls, one of them hidden.
            auto* row = new QWidget(parent);
            auto* line = new QHBoxLayout(row);
            for (const char* name : {"a", "hidden", "b", "c"}) {
                auto* button = new DSPressable(row);
                button->setObjectName(QString::fromLatin1(name));
                button->setOnTap([] {});
                button->setVisible(qstrcmp(name, "hidden") != 0);
                line->addWidget(button);
            }
            return row;
        }
        return new QLineEdit(parent);
    }
    void bindWidget(int row, QWidget* widget) override
    {
        binds << qMakePair(row, widget);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(items[size_t(row)].id);
        else
            widget->setAccessibleName(items[size_t(row)].id);
    }
    void releaseWidget(QWidget* widget) override { released << widget; }
    void loadMore() override
    {
        ++loadMoreCalls;
        if (onLoadMore)
            onLoadMore();
    }
};

std::vector<Item> itemsOf(const QList<int>& heights, const QString& prefix = u"r"_s)
{
    std::vector<Item> out;
    for (int i = 0; i < heights.size(); ++i)
        out.push_back({prefix + QString::number(i), heights[i]});
    return out;
}

// The 40-row mixed list used by the widget tests: heights 40, 56, 72 in turn.
std::vector<Item> mixedItems(int n, const QString& prefix = u"r"_s)
{
    QList<int> heights;
    for (int i = 0; i < n; ++i)
        heights << 40 + 16 * (i % 3);
    return itemsOf(heights, prefix);
}

// A shown list of a fixed viewport size, without a scroll bar taking width.
struct Fixture {
    ItemDelegate delegate;
    DSList list;

    explicit Fixture(std::vector<Item> items, QSize size = {332, 400})
    {
        delegate.items = std::move(items);
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.setAccessibleName(u"Clients"_s);
        list.resize(size);
        list.setDelegate(&delegate);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }
    int scroll() const { return list.verticalScrollBar()->value(); }
    void setScroll(int y) { list.verticalScrollBar()->setValue(y); }
    // The row at the top of the view and how far into it the view starts.
    QPair<QString, int> top() const
    {
        const int y = scroll() - list.rowsTop();
        const int row = list.layout().rowAt(y);
        return {row >= 0 ? delegate.items[size_t(row)].id : QString(), row >= 0 ? y - list.layout().top(row) : -1};
    }
    QPoint centreOf(int row) const { return list.rowRect(row).center(); }
};

// What a refresh under test waits for: a signal of its own (a private Qt signal trips the
// sanitizer in QCoro's connection).
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

} // namespace

class TestDsList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    void init() { resetKit(m_haptics); }

    // Row at y, y of each row and the rows over a span, for the layouts that matter.
    void layoutGeometry_data()
    {
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("uniform"); // -1: per-row heights
        QTest::addColumn<QList<int>>("ys");
        QTest::addColumn<QList<int>>("rowsAtYs");
        QTest::addColumn<QList<int>>("tops"); // tops of rows 0..count (the last is the total)
        QTest::addColumn<QList<int>>("span");  // top, bottom
        QTest::addColumn<QList<int>>("rows");  // first, last (half-open)

        QTest::addRow("empty") << QList<int>{} << -1 << QList<int>{-1, 0, 5} << QList<int>{-1, -1, -1}
                               << QList<int>{0} << QList<int>{0, 100} << QList<int>{0, 0};
        QTest::addRow("one row") << QList<int>{30} << -1 << QList<int>{-1, 0, 29, 30}
                                 << QList<int>{-1, 0, 0, -1} << QList<int>{0, 30} << QList<int>{10, 20}
                                 << QList<int>{0, 1};
        QTest::addRow("mixed, a span inside one row")
            << QList<int>{10, 50, 20, 70} << -1 << QList<int>{0, 9, 10, 59, 60, 79, 80, 149, 150}
            << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, -1} << QList<int>{0, 10, 60, 80, 150} << QList<int>{15, 40}
            << QList<int>{1, 2};
        QTest::addRow("mixed, a span across rows, bottoms excluded")
            << QList<int>{10, 50, 20, 70} << -1 << QList<int>{} << QList<int>{} << QList<int>{0, 10, 60, 80, 150}
            << QList<int>{10, 80} << QList<int>{1, 3};
        QTest::addRow("mixed, a span past the end")
            << QList<int>{10, 50, 20, 70} << -1 << QList<int>{} << QList<int>{} << QList<int>{0, 10, 60, 80, 150}
            << QList<int>{100, 400} << QList<int>{3, 4};
        QTest::addRow("mixed, a span below every row")
            << QList<int>{10, 50, 20, 70} << -1 << QList<int>{} << QList<int>{} << QList<int>{0, 10, 60, 80, 150}
            << QList<int>{150, 400} << QList<int>{4, 4};
        QTest::addRow("a span starting above the rows")
            << QList<int>{10, 50} << -1 << QList<int>{} << QList<int>{} << QList<int>{0, 10, 60}
            << QList<int>{-40, 5} << QList<int>{0, 1};
        QTest::addRow("a row of no height is never at y nor in a span")
            << QList<int>{10, 0, 10} << -1 << QList<int>{9, 10, 19} << QList<int>{0, 2, 2} << QList<int>{0, 10, 10, 20}
            << QList<int>{10, 20} << QList<int>{2, 3};
        QTest::addRow("uniform") << QList<int>{0, 0, 0, 0, 0} << 24 << QList<int>{0, 23, 24, 119, 120}
                                 << QList<int>{0, 0, 1, 4, -1} << QList<int>{0, 24, 48, 72, 96, 120}
                                 << QList<int>{30, 72} << QList<int>{1, 3};
        QTest::addRow("uniform, a span on row edges") << QList<int>{0, 0, 0} << 10 << QList<int>{} << QList<int>{}
                                                      << QList<int>{0, 10, 20, 30} << QList<int>{10, 20}
                                                      << QList<int>{1, 2};
        QTest::addRow("uniform, empty") << QList<int>{} << 24 << QList<int>{0} << QList<int>{-1} << QList<int>{0}
                                        << QList<int>{0, 50} << QList<int>{0, 0};
    }
    void layoutGeometry()
    {
        QFETCH(QList<int>, heights);
        QFETCH(int, uniform);
        QFETCH(QList<int>, ys);
        QFETCH(QList<int>, rowsAtYs);
        QFETCH(QList<int>, tops);
        QFETCH(QList<int>, span);
        QFETCH(QList<int>, rows);
        DSListLayout layout([&](int row) { return heights[row]; });
        layout.reset(int(heights.size()), uniform < 0 ? std::nullopt : std::optional<int>(uniform));
        for (int i = 0; i < ys.size(); ++i)
            QCOMPARE(layout.rowAt(ys[i]), rowsAtYs[i]);
        for (int row = 0; row < tops.size(); ++row)
            QCOMPARE(layout.top(row), tops[row]);
        QCOMPARE(layout.totalHeight(), tops.last());
        const auto [first, last] = layout.rowsIn(span[0], span[1]);
        QCOMPARE(first, rows[0]);
        QCOMPARE(last, rows[1]);
        if (uniform >= 0)
            QCOMPARE(layout.heightsAsked(), 0);
    }

    // Heights are asked once, then only again for the rows that changed, were inserted or after a
    // new width; the sums follow.
    void layoutAsksHeightsLazily()
    {
        QList<int> heights{10, 20, 30, 40, 50};
        int width = 1;
        DSListLayout layout([&](int row) { return heights[row] * width; });
        layout.reset(5);
        QCOMPARE(layout.heightsAsked(), 0);
        QCOMPARE(layout.top(2), 30);
        QCOMPARE(layout.heightsAsked(), 2); // only what the top of row 2 needs
        QCOMPARE(layout.totalHeight(), 150);
        QCOMPARE(layout.heightsAsked(), 5);

        heights[3] = 100;
        QCOMPARE(layout.totalHeight(), 150); // not told yet: the remembered height holds
        layout.invalidate(3, 3);
        QCOMPARE(layout.totalHeight(), 210);
        QCOMPARE(layout.heightsAsked(), 6);
        QCOMPARE(layout.rowAt(109), 3);

        heights.insert(1, 5);
        layout.insert(1, 1);
        QCOMPARE(layout.top(2), 15);
        QCOMPARE(layout.totalHeight(), 215);
        QCOMPARE(layout.heightsAsked(), 7);

        heights.remove(0, 2);
        layout.remove(0, 2);
        QCOMPARE(layout.count(), 4); // 20, 30, 100, 50
        QCOMPARE(layout.top(1), 20);
        QCOMPARE(layout.totalHeight(), 200);
        QCOMPARE(layout.heightsAsked(), 7);

        width = 2;
        layout.invalidateAll();
        QCOMPARE(layout.totalHeight(), 400);
        QCOMPARE(layout.heightsAsked(), 11);
        layout.remove(2, 10); // clamped to the rows there are
        QCOMPARE(layout.count(), 2);
        QCOMPARE(layout.totalHeight(), 100);
    }

    // The rows in view for scroll offsets, below header blocks and in a narrow or wide column.
    void visibleRowsForOffsets_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Rows 40, 56, 72 px in turn (168 px every three rows), from y = 12 (the top padding).
        QTest::addRow("top") << 0 << false << 0 << 8;            // rows' y -12..388: rows 0..7
        QTest::addRow("inside row 1") << 60 << false << 1 << 9;   // 48..448
        QTest::addRow("row 1 at the top, exactly") << 52 << false << 1 << 9;
        QTest::addRow("with a 100 px block above") << 0 << true << 0 << 6; // rows from 132
        QTest::addRow("the block scrolled away") << 120 << true << 0 << 8;
        QTest::addRow("the end") << 100000 << false << 33 << 40;
    }
    void visibleRowsForOffsets()
    {
        QFETCH(int, scroll);
        QFETCH(bool, header);
        QFETCH(int, first);
        QFETCH(int, last);
        Fixture f(mixedItems(40));
        if (header) {
            auto* block = new QWidget;
            block->setFixedHeight(100);
            f.list.addHeaderBlock(block);
            QCOMPARE(f.list.rowsTop(), 132);
            QCOMPARE(block->geometry(), QRect(16, 12, 300, 100));
        } else {
            QCOMPARE(f.list.rowsTop(), 12);
        }
        f.setScroll(scroll);
        const auto visible = f.list.visibleRows();
        QCOMPARE(visible.first, first);
        QCOMPARE(visible.second, last);
        // Each row sits where the sums say, in the 300 px column.
        const QRect r = f.list.rowRect(first);
        QCOMPARE(r, QRect(16, f.list.rowsTop() + f.list.layout().top(first) - f.scroll(), 300, 40 + 16 * (first % 3)));
        QCOMPARE(f.list.rowAt(r.topLeft()), first);
        QCOMPARE(f.list.rowAt(QPoint(8, r.top())), -1); // in the side padding
        QCOMPARE(f.list.contentHeight(), f.list.rowsTop() + 40 / 3 * 168 + 40 + 32);
        // Only the rows in view are painted.
        f.delegate.painted.clear();
        f.list.viewport()->repaint();
        const std::set<int> painted(f.delegate.painted.begin(), f.delegate.painted.end());
        QCOMPARE(int(painted.size()), last - first);
        QCOMPARE(*painted.begin(), first);
    }

    // In idle turns the rows next to those painted are painted ahead, one a turn, as far as the
    // rows that hold widgets reach and no farther; a change of the rows starts again from the view.
    void rowsNextToTheViewPaintedAhead()
    {
        Fixture f(mixedItems(200));
        f.list.setPreloadMargin(120);
        f.setScroll(2000);
        f.list.viewport()->repaint();
        const auto [first, last] = f.list.visibleRows();
        const auto [prepFirst, prepLast] = f.list.preparedRows();
        QVERIFY(prepFirst < first && last < prepLast);
        f.delegate.painted.clear();
        QList<int> ahead;
        for (int turn = 0; turn < 40; ++turn) {
            QCoreApplication::processEvents();
            QVERIFY(f.delegate.painted.size() <= 1);
            ahead.append(f.delegate.painted);
            f.delegate.painted.clear();
        }
        QList<int> expected;
        for (int row = last; row < prepLast; ++row)
            expected << row;
        for (int row = first - 1; row >= prepFirst; --row)
            expected << row;
        QCOMPARE(ahead, expected);

        f.delegate.items[size_t(last)].id = u"changed"_s;
        f.list.rowsChanged(last, last);
        f.list.viewport()->repaint();
        f.delegate.painted.clear();
        QCoreApplication::processEvents();
        QCOMPARE(f.delegate.painted, QList<int>{last});
    }

    // Rows of one height keep no sums: nothing is asked per row, whatever the count.
    void uniformRowsAskNoHeights()
    {
        Fixture f({});
        f.delegate.uniform = 50;
        f.delegate.items = itemsOf(QList<int>(100000, 0));
        f.list.reset();
        f.setScroll(50 * 70000 + 12 + 20);
        QCOMPARE(f.list.visibleRows(), qMakePair(70000, 70009));
        QCOMPARE(f.top(), qMakePair(u"r70000"_s, 20));
        QCOMPARE(f.list.contentHeight(), 12 + 50 * 100000 + 32);
        QCOMPARE(f.list.layout().heightsAsked(), 0);
    }

    // A change of the rows repaints the rows in view, not the header blocks above them; a block
    // that changes repaints itself and the rows it moves.
    void changesRepaintTheRowsNotTheBlocks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("blockPainted");
        QTest::addRow("rows reset") << u"reset"_s << false;
        QTest::addRow("rows changed") << u"changed"_s << false;
        QTest::addRow("rows removed") << u"removed"_s << false;
        QTest::addRow("block grows") << u"grow"_s << true;
        QTest::addRow("block shrinks") << u"shrink"_s << true;
        QTest::addRow("block hidden") << u"hide"_s << false;
    }
    void changesRepaintTheRowsNotTheBlocks()
    {
        QFETCH(QString, change);
        QFETCH(bool, blockPainted);
        struct Block : QWidget {
            int paints = 0;
            void paintEvent(QPaintEvent*) override { ++paints; }
        };
        Fixture f(mixedItems(40));
        auto* block = new Block;
        block->setFixedHeight(120);
        f.list.addHeaderBlock(block);
        QCoreApplication::processEvents();
        QTRY_VERIFY(block->paints > 0);
        QTRY_VERIFY(!f.delegate.painted.isEmpty());
        block->paints = 0;
        f.delegate.painted.clear();
        if (change == u"reset"_s) {
            f.list.reset();
        } else if (change == u"changed"_s) {
            f.list.rowsChanged(0, 3);
        } else if (change == u"removed"_s) {
            f.delegate.items.erase(f.delegate.items.begin());
            f.list.rowsRemoved(0, 1);
        } else if (change == u"grow"_s) {
            block->setFixedHeight(200);
        } else if (change == u"shrink"_s) {
            block->setFixedHeight(40);
        } else {
            block->hide();
        }
        QTRY_VERIFY(!f.delegate.painted.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(block->paints > 0, blockPainted);
        const auto [first, last] = f.list.visibleRows();
        QVERIFY(last > first);
        for (int row = first; row < last; ++row)
            QVERIFY2(f.delegate.painted.contains(row), qPrintable(QString::number(row)));
    }

    // A header block that grows moves the rows, but a view among the rows stays on its row.
    void growingHeaderBlockKeepsTheTopRow()
    {
        Fixture f(mixedItems(100));
        auto* block = new QWidget;
        block->setFixedHeight(100);
        f.list.addHeaderBlock(block);
        f.list.scrollToRow(30, DSList::ScrollHint::top);
        f.setScroll(f.scroll() + 5);
        block->setFixedHeight(260);
        QTRY_COMPARE(f.list.rowsTop(), 292);
        QCOMPARE(f.top(), qMakePair(u"r30"_s, 5));
        f.setScroll(0);
        block->hide();
        QTRY_COMPARE(f.list.rowsTop(), 12);
        QCOMPARE(f.scroll(), 0);
    }

    // A new width asks every height again and keeps the row at the top, with its offset.
    void widthChangeKeepsTheTopRow()
    {
        Fixture f(mixedItems(200));
        f.delegate.heightByWidth = true;
        f.list.reset();
        f.list.scrollToRow(60, DSList::ScrollHint::top);
        f.setScroll(f.scroll() + 7);
        QCOMPARE(f.top(), qMakePair(u"r60"_s, 7));
        const int before = f.list.layout().height(60);
        f.list.resize(632, 400);
        QCOMPARE(f.list.columnRect().width(), 600);
        QVERIFY(f.list.layout().height(60) < before);
        QCOMPARE(f.top(), qMakePair(u"r60"_s, 7));
        f.list.resize(132, 400);
        QCOMPARE(f.top(), qMakePair(u"r60"_s, 7));
        QCOMPARE(f.list.layout().height(0), 40 + 4000 / 100);
    }

    // Inserts and removals above the view keep the row at the top in place; below it nothing moves;
    // at the very top the new rows show. A reset finds the top row again by its id.
    void changesKeepTheAnchor_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("startScroll"); // -1: row r50 at the top, 9 px in
        QTest::addColumn<QString>("topId");
        QTest::addColumn<int>("topOffset");
        QTest::addRow("insert above") << u"insert"_s << 10 << 3 << -1 << u"r50"_s << 9;
        QTest::addRow("insert right above the top row") << u"insert"_s << 50 << 2 << -1 << u"r50"_s << 9;
        QTest::addRow("insert below") << u"insert"_s << 60 << 5 << -1 << u"r50"_s << 9;
        QTest::addRow("remove above") << u"remove"_s << 0 << 20 << -1 << u"r50"_s << 9;
        QTest::addRow("remove the top row") << u"remove"_s << 49 << 2 << -1 << u"r51"_s << 0;
        QTest::addRow("remove below") << u"remove"_s << 55 << 30 << -1 << u"r50"_s << 9;
        QTest::addRow("insert at the very top") << u"insert"_s << 0 << 2 << 0 << u"n0"_s << -12;
        QTest::addRow("reset, shuffled") << u"shuffle"_s << 0 << 0 << -1 << u"r50"_s << 9;
        QTest::addRow("reset, top row gone") << u"drop"_s << 50 << 1 << -1 << u"r51"_s << 0;
    }
    void changesKeepTheAnchor()
    {
        QFETCH(QString, change);
        QFETCH(int, at);
        QFETCH(int, n);
        QFETCH(int, startScroll);
        QFETCH(QString, topId);
        QFETCH(int, topOffset);
        Fixture f(mixedItems(100));
        if (startScroll < 0) {
            f.list.scrollToRow(50, DSList::ScrollHint::top);
            f.setScroll(f.scroll() + 9);
            QCOMPARE(f.top(), qMakePair(u"r50"_s, 9));
        } else {
            f.setScroll(startScroll);
        }
        const int scrollBefore = f.scroll();
        auto& items = f.delegate.items;
        if (change == "insert"_L1) {
            const std::vector<Item> fresh = itemsOf(QList<int>(n, 33), u"n"_s);
            items.insert(items.begin() + at, fresh.begin(), fresh.end());
            f.list.rowsInserted(at, n);
        } else if (change == "remove"_L1) {
            items.erase(items.begin() + at, items.begin() + at + n);
            f.list.rowsRemoved(at, n);
        } else if (change == "shuffle"_L1) {
            std::reverse(items.begin(), items.end());
            f.list.reset();
        } else {
            items.erase(items.begin() + at, items.begin() + at + n);
            f.list.reset();
        }
        if (topOffset < 0) { // the view stays at the top
            QCOMPARE(f.scroll(), 0);
            QCOMPARE(f.list.visibleRows().first, 0);
            QCOMPARE(f.delegate.items[0].id, topId);
            return;
        }
        QCOMPARE(f.top(), qMakePair(topId, topOffset));
        if (change == "insert"_L1 && at > 50)
            QCOMPARE(f.scroll(), scrollBefore);
    }

    // Keys move the current row over the rows that take focus, and Enter and Space activate it.
    void keyboardNavigation_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("activated");
        using K = QList<int>;
        // Rows 0 and 20 are section titles (no focus); row 3 is not activatable.
        QTest::addRow("down from nothing") << K{Qt::Key_Down} << 1 << K{};
        QTest::addRow("down twice") << K{Qt::Key_Down, Qt::Key_Down} << 2 << K{};
        QTest::addRow("up stops at the first") << K{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up} << 1 << K{};
        QTest::addRow("down skips a title")
            << K{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
            << 21 << K{};
        QTest::addRow("end") << K{Qt::Key_End} << 59 << K{};
        QTest::addRow("end, then down stays") << K{Qt::Key_End, Qt::Key_Down} << 59 << K{};
        QTest::addRow("home") << K{Qt::Key_End, Qt::Key_Home} << 1 << K{};
        QTest::addRow("page down and up") << K{Qt::Key_PageDown, Qt::Key_PageUp} << 1 << K{};
        QTest::addRow("enter activates") << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 2 << K{2};
        QTest::addRow("space activates") << K{Qt::Key_Down, Qt::Key_Space} << 1 << K{1};
        QTest::addRow("enter on a row without action") << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}
                                                       << 3 << K{};
    }
    void keyboardNavigation()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, current);
        QFETCH(QList<int>, activated);
        std::vector<Item> items = itemsOf(QList<int>(60, 50));
        for (int title : {0, 20}) {
            items[size_t(title)].frame = DSListFrame::plain;
            items[size_t(title)].focusable = false;
            items[size_t(title)].activatable = false;
        }
        items[3].activatable = false;
        Fixture f(std::move(items));
        f.list.setFocus(Qt::TabFocusReason);
        QSignalSpy changed(&f.list, &DSList::currentRowChanged);
        for (int key : keys)
            QTest::keyClick(&f.list, Qt::Key(key));
        QCOMPARE(f.list.currentRow(), current);
        QCOMPARE(f.delegate.activated, activated);
        QVERIFY(!changed.isEmpty());
        // The current row is always brought into view.
        const QRect r = f.list.rowRect(current);
        QVERIFY(f.list.viewport()->rect().contains(r));
    }

    // For the keyboard the list is one stop after its header blocks' controls: Tab never stops at
    // the row widgets, which are reached from their row (Right in, Left out, Up and Down move on).
    void tabTakesTheListAsOneStop_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focus"); // a control's name, "list", or "row:N" for a row's widget
        QTest::addColumn<int>("current");
        using K = QList<int>;
        const int tab = Qt::Key_Tab;
        const int back = Qt::Key_Backtab;
        QTest::addRow("tab reaches the header's control first") << u"before"_s << K{tab} << u"inHeader"_s << -1;
        QTest::addRow("then the rows, the first current") << u"before"_s << K{tab, tab} << u"list"_s << 0;
        QTest::addRow("tab leaves the list") << u"before"_s << K{tab, tab, tab} << u"after"_s << 0;
        QTest::addRow("shift+tab comes to the rows") << u"after"_s << K{back} << u"list"_s << 0;
        QTest::addRow("then to the header") << u"after"_s << K{back, back} << u"inHeader"_s << 0;
        QTest::addRow("right goes into the row") << u"before"_s << K{tab, tab, Qt::Key_Down, Qt::Key_Right}
                                                 << u"row:1"_s << 1;
        QTest::addRow("left comes back to the row")
            << u"before"_s << K{tab, tab, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left} << u"list"_s << 1;
        QTest::addRow("down from a row's widget moves on")
            << u"before"_s << K{tab, tab, Qt::Key_Right, Qt::Key_Down} << u"list"_s << 1;
        QTest::addRow("tab from a row's widget leaves the list")
            << u"before"_s << K{tab, tab, Qt::Key_Right, tab} << u"after"_s << 0;
        QTest::addRow("shift+tab from a row's widget leaves it too")
            << u"before"_s << K{tab, tab, Qt::Key_Right, back} << u"inHeader"_s << 0;
        // Row 2 holds controls of its own.
        const int down = Qt::Key_Down;
        const int right = Qt::Key_Right;
        const int left = Qt::Key_Left;
        QTest::addRow("right goes to a row's first control") << u"before"_s << K{tab, tab, down, down, right}
                                                             << u"row:2/a"_s << 2;
        QTest::addRow("right walks the row's controls, past a hidden one")
            << u"before"_s << K{tab, tab, down, down, right, right} << u"row:2/b"_s << 2;
        QTest::addRow("right stays at the last control")
            << u"before"_s << K{tab, tab, down, down, right, right, right, right} << u"row:2/c"_s << 2;
        QTest::addRow("left walks back") << u"before"_s << K{tab, tab, down, down, right, right, right, left}
                                         << u"row:2/b"_s << 2;
        QTest::addRow("left from the first control comes back to the row")
            << u"before"_s << K{tab, tab, down, down, right, right, left, left} << u"list"_s << 2;
        QTest::addRow("down from a row's control moves on")
            << u"before"_s << K{tab, tab, down, down, right, right, down} << u"list"_s << 3;
    }
    void tabTakesTheListAsOneStop()
    {
        QFETCH(QString, from);
        QFETCH(QList<int>, keys);
        QFETCH(QString, focus);
        QFETCH(int, current);
        QWidget window;
        auto* before = new DSPressable;
        before->setObjectName(u"before"_s);
        before->setOnTap([] {});
        ItemDelegate delegate;
        delegate.items = itemsOf(QList<int>(40, 50));
        for (Item& item : delegate.items)
            item.kind = 1;
        delegate.items[2].kind = 2;
        auto* list = new DSList;
        list->setAccessibleName(u"Clients"_s);
        auto* header = new DSPressable;
        header->setObjectName(u"inHeader"_s);
        header->setOnTap([] {});
        header->setFixedHeight(40);
        list->addHeaderBlock(header);
        list->setDelegate(&delegate);
        auto* after = new DSPressable;
        after->setObjectName(u"after"_s);
        after->setOnTap([] {});
        auto* col = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(list), static_cast<QWidget*>(after)})
            col->addWidget(w);
        before->setFixedHeight(40);
        after->setFixedHeight(40);
        window.resize(360, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        window.findChild<QWidget*>(from)->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(QApplication::focusWidget());
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now);
        QString reached = now == list                    ? u"list"_s
                          : list->rowOfWidget(now) >= 0 ? u"row:"_s + QString::number(list->rowOfWidget(now))
                                                        : now->objectName();
        if (list->rowOfWidget(now) >= 0 && !now->objectName().isEmpty())
            reached += u'/' + now->objectName();
        QCOMPARE(reached, focus);
        QCOMPARE(list->currentRow(), current);
        if (now == list || list->rowOfWidget(now) >= 0)
            QVERIFY(list->viewport()->rect().contains(list->rowRect(current)));
        if (auto* p = qobject_cast<DSPressable*>(now))
            QVERIFY(p->showsFocusRing());
    }

    // PageDown moves a view's height (400 px over 50 px rows): from the top of the view to row 7,
    // then on to row 15; End and Home take the view all the way.
    void pageDownMovesAViewHeight()
    {
        Fixture f(itemsOf(QList<int>(60, 50)));
        f.list.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&f.list, Qt::Key_PageDown);
        QCOMPARE(f.list.currentRow(), 7);
        QTest::keyClick(&f.list, Qt::Key_PageDown);
        QCOMPARE(f.list.currentRow(), 15);
        QTest::keyClick(&f.list, Qt::Key_End);
        QCOMPARE(f.scroll(), f.list.verticalScrollBar()->maximum());
        QTest::keyClick(&f.list, Qt::Key_Home);
        QCOMPARE(f.scroll(), 0);
    }

    // A click activates the row under it; a press moved to another row before release does not.
    void mouseActivation()
    {
        Fixture f(mixedItems(30));
        f.delegate.items[4].activatable = false;
        QTest::mouseMove(f.list.viewport(), f.centreOf(2));
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(2));
        QCOMPARE(f.delegate.activated, QList<int>{2});
        QCOMPARE(f.list.currentRow(), 2);
        QTest::mousePress(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(1));
        QTest::mouseRelease(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(3));
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(4));
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(4, f.centreOf(2).y())); // side padding
        QCOMPARE(f.delegate.activated, QList<int>{2});
    }

    // Activation may delete the list (the screen closes); nothing is touched after.
    void activationMayDeleteTheList()
    {
        auto* delegate = new ItemDelegate;
        delegate->items = mixedItems(10);
        QPointer<DSList> list = new DSList;
        list->resize(332, 400);
        list->setDelegate(delegate);
        list->show();
        delegate->onActivate = [&](int) { delete list.data(); };
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
        QVERIFY(!list);
        delete delegate;
    }

    // Rows with controls hold widgets only within the view and its margin; scrolling recycles them,
    // each bound to the row it sits on, and the pool never grows past one view's worth.
    void pooledWidgetsFollowTheView_data()
    {
        QTest::addColumn<int>("margin");
        QTest::addRow("the view alone") << 0;
        QTest::addRow("one screen ahead") << -1;
    }
    void pooledWidgetsFollowTheView()
    {
        QFETCH(int, margin);
        std::vector<Item> items = mixedItems(2000);
        for (size_t i = 0; i < items.size(); i += 2)
            items[i].kind = 0;
        Fixture f({});
        f.list.setPreloadMargin(margin);
        f.delegate.items = std::move(items);
        f.list.reset();
        int most = 0;
        for (int y = 0; y <= f.list.verticalScrollBar()->maximum(); y += 37) {
            f.setScroll(y);
            const auto [first, last] = f.list.preparedRows();
            int withWidget = 0;
            for (int row = first; row < last; ++row) {
                QWidget* w = f.list.widgetForRow(row);
                QCOMPARE(w != nullptr, f.delegate.items[size_t(row)].kind == 0);
                if (!w)
                    continue;
                ++withWidget;
                QCOMPARE(static_cast<QLineEdit*>(w)->text(), f.delegate.items[size_t(row)].id);
                QCOMPARE(w->geometry(), f.list.rowRect(row));
                QVERIFY(w->isVisible());
            }
            most = std::max(most, withWidget);
            const auto hidden = f.list.viewport()->findChildren<QLineEdit*>();
            const int shown = int(std::count_if(hidden.begin(), hidden.end(), [](QWidget* w) { return w->isVisible(); }));
            QCOMPARE(shown, withWidget);
        }
        QVERIFY(most > 0);
        QVERIFY2(f.list.pooledWidgetCount() <= most + 1, qPrintable(QString::number(f.list.pooledWidgetCount())));
        const int viewRows = 400 / 40 + 2;
        QVERIFY(f.list.pooledWidgetCount() <= (margin == 0 ? viewRows : 3 * viewRows));
    }

    // A control with the focus that scrolls away gives the focus back to the list; a changed row is
    // bound again.
    void recycledFocusReturnsToTheList()
    {
        std::vector<Item> items = mixedItems(200);
        items[1].kind = 0;
        Fixture f(std::move(items));
        f.list.setPreloadMargin(0);
        QApplication::setActiveWindow(&f.list);
        QWidget* edit = f.list.widgetForRow(1);
        QVERIFY(edit);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        f.delegate.items[1].id = u"changed"_s;
        f.list.rowsChanged(1, 1);
        QCOMPARE(static_cast<QLineEdit*>(edit)->text(), u"changed"_s);
        f.setScroll(3000);
        QVERIFY(!f.list.widgetForRow(1));
        QVERIFY(f.list.hasFocus());

        // A row's control that hides while focused (its row now shows without it) leaves the
        // focus on the list, not on a header block's control the toolkit would pick next.
        f.setScroll(0);
        auto* header = new QPushButton(u"Header"_s);
        f.list.addHeaderBlock(header);
        QWidget* again = f.list.widgetForRow(1);
        QVERIFY(again);
        again->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(again->hasFocus());
        again->hide();
        QTRY_COMPARE(QApplication::focusWidget(), &f.list);
        QVERIFY(!header->hasFocus());
        // A sheet opened from a row's control that has gone back to the pool meanwhile gives the
        // focus back to the list too.
        const QList<QPointer<QWidget>> opener = DS::chainOf(again);
        f.setScroll(3000);
        QVERIFY(!again->isVisible());
        QCOMPARE(DS::returnTarget(&f.list, opener), &f.list);
    }

    // Plain Left and Right a list running down has no use for go on to the widgets around it; Right
    // into a row's control, Right at its last control and Left back to its row stay in the list.
    void unusedLeftAndRightGoOn()
    {
        std::vector<Item> items = mixedItems(6);
        items[1].kind = 1;
        Fixture f(std::move(items));
        QApplication::setActiveWindow(&f.list);
        f.list.setFocus(Qt::TabFocusReason);
        f.list.setCurrentRow(0);
        const auto taken = [](QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QKeyEvent e(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(to, &e);
            return e.isAccepted();
        };
        // With a modifier they are never the list's (Alt+Left goes back), from the list or a row's
        // control, running down or sideways.
        const auto noneTaken = [&](QWidget* from) {
            for (Qt::KeyboardModifier m : {Qt::AltModifier, Qt::ControlModifier, Qt::MetaModifier}) {
                for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
                    if (taken(from, key, m))
                        return false;
                }
            }
            return true;
        };
        f.list.setCurrentRow(1);
        QVERIFY(noneTaken(&f.list));
        QCOMPARE(QApplication::focusWidget(), &f.list);
        QVERIFY(taken(&f.list, Qt::Key_Right));
        QTRY_COMPARE(QApplication::focusWidget(), f.list.widgetForRow(1));
        QVERIFY(noneTaken(f.list.widgetForRow(1)));
        QCOMPARE(QApplication::focusWidget(), f.list.widgetForRow(1));
        f.list.setFocus(Qt::TabFocusReason);
        f.list.setOrientation(Qt::Horizontal);
        f.list.reset();
        f.list.horizontalScrollBar()->setValue(10);
        QVERIFY(noneTaken(&f.list));
        QCOMPARE(f.list.horizontalScrollBar()->value(), 10);
        f.list.setOrientation(Qt::Vertical);
        f.list.reset();
        f.list.setFocus(Qt::TabFocusReason);
        f.list.setCurrentRow(0);
        QVERIFY(!taken(&f.list, Qt::Key_Right));
        QVERIFY(!taken(&f.list, Qt::Key_Left));
        QCOMPARE(f.list.currentRow(), 0);
        f.list.setCurrentRow(1);
        QVERIFY(taken(&f.list, Qt::Key_Right));
        QWidget* control = f.list.widgetForRow(1);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        QVERIFY(taken(control, Qt::Key_Right));
        QCOMPARE(QApplication::focusWidget(), control);
        QVERIFY(taken(control, Qt::Key_Left));
        QCOMPARE(QApplication::focusWidget(), &f.list);
        QCOMPARE(f.list.currentRow(), 1);
    }

    // A list showing two kinds of rows in turn: swapping the delegate keeps the view and the current
    // row as a reset does, and drops the old delegate's widgets; setting one starts over at the top.
    void swapDelegateKeepsTheView()
    {
        std::vector<Item> items = mixedItems(40);
        for (Item& item : items)
            item.kind = 0;
        Fixture f(std::move(items));
        f.setScroll(300);
        f.list.setCurrentRow(9);
        const int y = f.scroll();
        QVERIFY(y > 0);
        QVERIFY(f.list.widgetForRow(9));
        const int made = f.list.pooledWidgetCount();
        QVERIFY(made > 0);

        // The same records without controls.
        ItemDelegate other;
        other.items = mixedItems(40);
        f.list.swapDelegate(&other);
        QCOMPARE(f.scroll(), y);
        QCOMPARE(f.list.currentRow(), 9);
        QCOMPARE(f.list.pooledWidgetCount(), 0);
        QVERIFY(!f.list.widgetForRow(9));
        QTRY_VERIFY(other.painted.contains(9));

        // Swapped back, the rows take widgets of their own delegate again.
        f.list.swapDelegate(&f.delegate);
        QCOMPARE(f.scroll(), y);
        QVERIFY(qobject_cast<QLineEdit*>(f.list.widgetForRow(9)));
        // The same delegate only resets.
        QWidget* kept = f.list.widgetForRow(9);
        f.list.swapDelegate(&f.delegate);
        QCOMPARE(f.list.widgetForRow(9), kept);

        f.list.setDelegate(&other);
        QCOMPARE(f.scroll(), 0);
        QCOMPARE(f.list.currentRow(), -1);
    }

    // A reset leaves a row found again by id its widget (bound again, the focus kept in it), even
    // at another place; a row gone, or of another kind now, lets its widget go back to the pool.
    void resetKeepsWidgetsOfRowsFoundAgain()
    {
        std::vector<Item> items = mixedItems(6);
        for (Item& item : items)
            item.kind = 0;
        Fixture f(std::move(items));
        QApplication::setActiveWindow(&f.list);
        QWidget* r1 = f.list.widgetForRow(1);
        QWidget* r2 = f.list.widgetForRow(2);
        QWidget* r3 = f.list.widgetForRow(3);
        QVERIFY(r1 && r2 && r3);
        r2->setFocus();
        QTRY_VERIFY(r2->hasFocus());

        // r1 goes, r2 moves up and changes its height, r3 becomes a button.
        auto& rows = f.delegate.items;
        rows.erase(rows.begin() + 1);
        rows[1].height = 40;
        rows[2].kind = 1;
        f.delegate.binds.clear();
        f.list.reset();
        QCOMPARE(f.list.widgetForRow(1), r2);
        QVERIFY(f.delegate.binds.contains(qMakePair(1, r2)));
        QVERIFY(r2->hasFocus());
        QCOMPARE(r2->geometry(), f.list.rowRect(1));
        QVERIFY(f.list.widgetForRow(2) != r3);
        QVERIFY(qobject_cast<DSPressable*>(f.list.widgetForRow(2)));
        QVERIFY(f.delegate.released.contains(r1) && f.delegate.released.contains(r3));
        QVERIFY(!f.delegate.released.contains(r2));
        QVERIFY(r1->isHidden() && r3->isHidden());

        // Brought back, r1's row takes a widget from the pool.
        const int made = f.list.pooledWidgetCount();
        rows.insert(rows.begin() + 1, Item{u"r1"_s, 56, DSListFrame::card, true, true, 0});
        f.list.reset();
        QCOMPARE(f.list.widgetForRow(2), r2);
        QWidget* back = f.list.widgetForRow(1);
        QVERIFY(back == r1 || back == r3);
        QCOMPARE(static_cast<QLineEdit*>(back)->text(), u"r1"_s);
        QVERIFY(r2->hasFocus());
        QCOMPARE(f.list.pooledWidgetCount(), made);

        // Rows all new take the widgets over: none is made.
        for (Item& item : rows)
            item.id += u"'"_s;
        f.list.reset();
        QCOMPARE(f.list.pooledWidgetCount(), made);
        QCOMPARE(static_cast<QLineEdit*>(f.list.widgetForRow(0))->text(), u"r0'"_s);
    }

    // loadMore() runs once when the end comes within the margin, again only after rows arrive, and
    // never for an empty list.
    void loadMoreOncePerCount()
    {
        Fixture f(mixedItems(60));
        f.delegate.onLoadMore = [&] {
            if (f.delegate.items.size() >= 120)
                return; // no more pages
            const std::vector<Item> more = mixedItems(30, u"p"_s + QString::number(f.delegate.items.size()));
            f.delegate.items.insert(f.delegate.items.end(), more.begin(), more.end());
            f.list.rowsInserted(int(f.delegate.items.size()) - 30, 30);
        };
        QTest::qWait(1);
        QCOMPARE(f.delegate.loadMoreCalls, 0); // the end is far
        f.setScroll(f.list.verticalScrollBar()->maximum());
        QTRY_COMPARE(f.delegate.loadMoreCalls, 1);
        QCOMPARE(f.delegate.items.size(), size_t(90));
        f.list.viewport()->repaint();
        f.setScroll(f.list.verticalScrollBar()->maximum());
        QTRY_COMPARE(f.delegate.loadMoreCalls, 2);
        f.setScroll(f.list.verticalScrollBar()->maximum());
        QTRY_COMPARE(f.delegate.loadMoreCalls, 3);
        QCOMPARE(f.delegate.items.size(), size_t(120));
        for (int y = 0; y < 5; ++y) {
            f.setScroll(f.list.verticalScrollBar()->maximum() - y * 10);
            QCoreApplication::processEvents();
        }
        QCOMPARE(f.delegate.loadMoreCalls, 3);

        Fixture empty({});
        QCoreApplication::processEvents();
        QCOMPARE(empty.delegate.loadMoreCalls, 0);
    }

    // The accessible tree: a named List with the header blocks, then one item per row, named, with
    // its role, focus and selection; focus moves are announced.
    void accessibleTree()
    {
        std::vector<Item> items = mixedItems(50);
        items[0].frame = DSListFrame::plain;
        items[0].activatable = false;
        items[2].selected = true;
        Fixture f(std::move(items));
        auto* block = new QLineEdit;
        block->setAccessibleName(u"Search"_s);
        f.list.addHeaderBlock(block);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&f.list);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Clients"_s);
        QCOMPARE(list->childCount(), 51);
        QCOMPARE(list->child(0)->object(), block);
        for (int i = 1; i <= 50; ++i) {
            QAccessibleInterface* row = list->child(i);
            QVERIFY(row && row->isValid());
            QCOMPARE(row->text(QAccessible::Name), u"Row r"_s + QString::number(i - 1));
            QCOMPARE(row->role(), i == 1 ? QAccessible::ListItem : QAccessible::Button);
            QCOMPARE(row->parent(), list);
            QCOMPARE(list->indexOfChild(row), i);
            QCOMPARE(row->state().selected, i == 3);
            QCOMPARE(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                     i != 1);
        }
        QVERIFY(!list->child(1)->state().offscreen);
        QVERIFY(list->child(50)->state().offscreen);
        const QRect row2 = f.list.rowRect(2);
        QCOMPARE(list->child(3)->rect(), QRect(f.list.viewport()->mapToGlobal(row2.topLeft()), row2.size()));
        QCOMPARE(list->childAt(list->child(3)->rect().center().x(), list->child(3)->rect().center().y()),
                 list->child(3));

        QApplication::setActiveWindow(&f.list);
        f.list.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f.list.hasFocus());
        QTest::keyClick(&f.list, Qt::Key_Down);
        QTest::keyClick(&f.list, Qt::Key_Down);
        QAccessibleInterface* current = list->child(2);
        QVERIFY(current->state().focused);
        QVERIFY(!list->child(3)->state().focused);
        QCOMPARE(list->focusChild(), current);

        // Pressing through the accessible action activates; the rows are new after a change.
        list->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.delegate.activated, QList<int>{3});
        f.delegate.items.erase(f.delegate.items.begin());
        f.list.rowsRemoved(0, 1);
        QCOMPARE(list->childCount(), 50);
        QCOMPARE(list->child(1)->text(QAccessible::Name), u"Row r1"_s);
    }

    // A wheel notch glides to three lines on; a touchpad's pixels apply at once.
    void wheelScrolls_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::addRow("motion") << false;
        QTest::addRow("reduced motion") << true;
    }
    void wheelScrolls()
    {
        QFETCH(bool, reduce);
        DS::setReduceMotion(reduce);
        Fixture f(mixedItems(200));
        const QPoint at = f.centreOf(2);
        QWheelEvent notch(at, f.list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.list.viewport(), &notch);
        QCoreApplication::sendEvent(f.list.viewport(), &notch);
        const int target = 2 * QApplication::wheelScrollLines() * 20;
        QVERIFY(f.scroll() < target);
        QTRY_COMPARE(f.scroll(), target);
        QWheelEvent pixels(at, f.list.viewport()->mapToGlobal(at), QPoint(0, 25), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::ScrollUpdate, false);
        QCoreApplication::sendEvent(f.list.viewport(), &pixels);
        QCOMPARE(f.scroll(), target - 25);
        DS::setReduceMotion(false);
    }

    // Run sideways, the rows stand side by side from the leading room on, as tall as the list;
    // widgets exist for the rows in view only, Right and Left step the current row, and the wheel
    // moves the rows across with Shift (a vertical wheel alone scrolls the page behind).
    void sidewaysList()
    {
        std::vector<Item> items = itemsOf(QList<int>(30, 100));
        for (Item& i : items)
            i.kind = 0;
        Fixture f({}, QSize(350, 64));
        f.list.setOrientation(Qt::Horizontal);
        f.list.setTopPadding(16);
        f.list.setBottomPadding(8);
        f.list.setPreloadMargin(0);
        f.delegate.items = std::move(items);
        f.list.reset();
        QScrollBar* across = f.list.horizontalScrollBar();
        QCOMPARE(across->maximum(), 16 + 30 * 100 + 8 - 350);
        QCOMPARE(f.list.verticalScrollBar()->maximum(), 0);
        QCOMPARE(f.list.rowRect(2), QRect(216, 0, 100, 64));
        QCOMPARE(f.list.rowAt(QPoint(220, 10)), 2);
        QCOMPARE(f.list.visibleRows(), std::make_pair(0, 4));
        for (int x : {0, 1234, across->maximum()}) {
            across->setValue(x);
            const auto [first, last] = f.list.visibleRows();
            for (int row = first; row < last; ++row)
                QCOMPARE(f.list.widgetForRow(row)->geometry(), f.list.rowRect(row));
        }
        QVERIFY(f.list.pooledWidgetCount() <= 5);
        QCOMPARE(f.list.widgetForRow(29)->geometry().right(), 350 - 8 - 1);

        across->setValue(0);
        QApplication::setActiveWindow(&f.list);
        f.list.setFocus(Qt::TabFocusReason);
        f.list.setCurrentRow(0);
        QTest::keyClick(&f.list, Qt::Key_Right);
        QTest::keyClick(&f.list, Qt::Key_Right);
        QCOMPARE(f.list.currentRow(), 2);
        QTest::keyClick(&f.list, Qt::Key_Down);
        QCOMPARE(f.list.currentRow(), 2);
        QTest::keyClick(&f.list, Qt::Key_End);
        QCOMPARE(f.list.currentRow(), 29);
        QCOMPARE(across->value(), across->maximum());
        QTest::keyClick(&f.list, Qt::Key_Left);
        QCOMPARE(f.list.currentRow(), 28);

        DS::setReduceMotion(true);
        across->setValue(0);
        const QPoint at = f.centreOf(1);
        QWheelEvent down(at, f.list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.list.viewport(), &down);
        QVERIFY(!down.isAccepted());
        QCOMPARE(across->value(), 0);
        QWheelEvent notch(at, f.list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.list.viewport(), &notch);
        QTRY_COMPARE(across->value(), QApplication::wheelScrollLines() * 20);
        QCOMPARE(f.list.verticalScrollBar()->value(), 0);
        DS::setReduceMotion(false);
    }

    // Pull-to-refresh: wheel notches up at the top refresh once the pull is long enough, never
    // while the list is scrolled down; F5 and a second pull while one runs do not re-enter.
    void pullToRefresh()
    {
        Fixture f(mixedItems(200));
        Gate gate;
        int runs = 0;
        f.list.setOnRefresh([&]() -> QCoro::Task<> {
            ++runs;
            co_await qCoro(&gate, &Gate::opened);
        });
        const QPoint at = f.centreOf(2);
        const auto notchUp = [&] {
            QWheelEvent up(at, f.list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(f.list.viewport(), &up);
        };
        f.setScroll(400);
        notchUp();
        notchUp();
        notchUp();
        QCOMPARE(runs, 0);
        f.list.verticalScrollBar()->setValue(0);
        QTRY_COMPARE(f.scroll(), 0);
        notchUp();
        QCOMPARE(runs, 0);
        notchUp();
        QCOMPARE(runs, 1);
        QVERIFY(f.list.isRefreshing());
        notchUp();
        notchUp();
        QApplication::setActiveWindow(&f.list);
        f.list.setFocus();
        QTest::keyClick(&f.list, Qt::Key_F5);
        QCOMPARE(runs, 1);
        Q_EMIT gate.opened();
        QTRY_VERIFY(!f.list.isRefreshing());
        QTest::keyClick(&f.list, Qt::Key_F5);
        QTRY_COMPARE(runs, 2);
        Q_EMIT gate.opened();
        QTRY_VERIFY(!f.list.isRefreshing());
    }

    // Every row state paints in both themes without the delegate's painter state leaking.
    void paintsInBothThemes()
    {
        for (bool dark : {false, true}) {
            DS::applyTheme(dark);
            std::vector<Item> items = mixedItems(12);
            items[0].frame = DSListFrame::plain;
            items[5].selected = true;
            Fixture f(std::move(items));
            f.list.setFocus(Qt::TabFocusReason);
            f.list.setCurrentRow(3);
            QImage image(f.list.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(DS::palette().background);
            f.list.render(&image);
            // Inside a card row the surface shows; the plain row above it lets the background through.
            const QRect card = f.list.rowRect(6);
            QCOMPARE(image.pixelColor(card.left() + 200, card.center().y()), DS::palette().surface);
            const QRect plain = f.list.rowRect(0);
            QCOMPARE(image.pixelColor(plain.left() + 200, plain.center().y() + 8), DS::palette().background);
        }
        DS::applyTheme(false);
    }

private:
    RecordingHaptics m_haptics;
};

QTEST_MAIN(TestDsList)
#include "test_ds_list.moc"
