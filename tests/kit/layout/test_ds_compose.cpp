#include "kit/controls/ds_button.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_segmented.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/latest.h"
#include "kit/layout/ds_column.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_keyed.h"
#include "kit/layout/ds_steps.h"
#include "support/ui_test_util.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QAbstractScrollArea>

using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface* acc(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestDsCompose : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    void init() { resetKit(m_haptics); }

    // A script of begin (b), end of the n-th ticket (e1, e2, ...) and drop (d): what each end
    // answers, and whether the helper is busy at the close.
    void latest_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<bool>>("ends");
        QTest::addColumn<bool>("busy");
        QTest::addRow("one attempt") << QStringList{u"b"_s, u"e1"_s} << QList<bool>{true} << false;
        QTest::addRow("under way") << QStringList{u"b"_s} << QList<bool>{} << true;
        QTest::addRow("a newer one wins") << QStringList{u"b"_s, u"b"_s, u"e1"_s, u"e2"_s}
                                          << QList<bool>{false, true} << false;
        QTest::addRow("the stale answer leaves the newer busy")
            << QStringList{u"b"_s, u"b"_s, u"e1"_s} << QList<bool>{false} << true;
        QTest::addRow("dropped") << QStringList{u"b"_s, u"d"_s, u"e1"_s} << QList<bool>{false} << false;
        QTest::addRow("after a drop the next counts") << QStringList{u"b"_s, u"d"_s, u"b"_s, u"e1"_s, u"e2"_s}
                                                      << QList<bool>{false, true} << false;
        QTest::addRow("an answer counts once") << QStringList{u"b"_s, u"e1"_s, u"e1"_s} << QList<bool>{true, true}
                                               << false;
    }
    void latest()
    {
        QFETCH(QStringList, script);
        QFETCH(QList<bool>, ends);
        QFETCH(bool, busy);
        ui::Latest latest;
        QVERIFY(!latest.busy());
        QList<quint64> tickets;
        QList<bool> answered;
        for (const QString& step : script) {
            if (step == u"b")
                tickets << latest.begin();
            else if (step == u"d")
                latest.drop();
            else
                answered << latest.end(tickets.at(step.mid(1).toInt() - 1));
        }
        QCOMPARE(answered, ends);
        QCOMPARE(latest.busy(), busy);
        // The last ticket stays the newest unless a drop came after it.
        const bool droppedAfter = script.lastIndexOf(u"d"_s) > script.lastIndexOf(u"b"_s);
        QCOMPARE(latest.isLatest(tickets.last()), !droppedAfter);
    }

    void loadOrder()
    {
        ui::LoadOrder loads;
        const quint64 slow = loads.begin();
        const quint64 fast = loads.begin();
        QVERIFY(loads.take(fast));
        QVERIFY(!loads.take(slow)); // started before an answer already taken
        const quint64 next = loads.begin();
        QVERIFY(loads.take(next));
    }

    // Each part is a checkable button named by its label; Space on a focused part chooses it.
    void segmentedParts()
    {
        QList<int> chosen;
        DSSegmented choice(3, [&](int i) { chosen << i; });
        choice.setLabels({u"Организация"_s, u"ИП"_s, u"Частный"_s});
        choice.setSelected(1);
        choice.resize(360, DSSegmented::height);
        choice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&choice));
        QCOMPARE(choice.count(), 3);
        QCOMPARE(choice.selected(), 1);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* a = acc(choice.part(i));
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            QCOMPARE(a->text(QAccessible::Name), choice.part(i)->label());
            QVERIFY(a->state().checkable);
            QCOMPARE(bool(a->state().checked), i == 1);
            QVERIFY(qAbs(choice.part(i)->width() - choice.part(0)->width()) <= 1); // equal parts
        }
        choice.part(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(choice.part(2), Qt::Key_Space);
        QTest::mouseClick(choice.part(0), Qt::LeftButton);
        QCOMPARE(chosen, (QList<int>{2, 0}));
        choice.setSelected(2);
        QCOMPARE(choice.selected(), 2);
        QVERIFY(!acc(choice.part(1))->state().checked);
        QVERIFY(acc(choice.part(2))->state().checked);
    }

    // Columns switch above 560; tiles share the width with 8 between them and a row is as tall as
    // its tallest tile.
    void tileGrid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("narrow") << 400 << 2;
        QTest::addRow("at 560") << 560 << 2;
        QTest::addRow("just wider") << 561 << 3;
        QTest::addRow("wide") << 760 << 3;
    }
    void tileGrid()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        DSTileGrid grid;
        QList<DSSelectTile*> tiles;
        for (const QString& title : {u"Красота"_s, u"Груминг, ветеринария и ещё очень длинное название сферы"_s,
                                     u"Фитнес"_s, u"Дом"_s, u"Авто"_s})
            tiles << new DSSelectTile(title, u"spa_outlined"_s, false, [] {});
        grid.setTiles(tiles);
        grid.resize(width, grid.heightForWidth(width));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.columns(), columns);
        const int tileWidth = (width - (columns - 1) * DSTileGrid::gap) / columns;
        int rowTop = 0;
        int rowHeight = 0;
        for (int i = 0; i < tiles.size(); ++i) {
            const QRect r = tiles[i]->geometry();
            if (i % columns == 0) {
                if (i > 0)
                    rowTop += rowHeight + DSTileGrid::gap;
                rowHeight = 0;
                for (int j = i; j < qMin(int(tiles.size()), i + columns); ++j)
                    rowHeight = qMax(rowHeight, tiles[j]->heightForWidth(tileWidth));
            }
            QCOMPARE(r, QRect((i % columns) * (tileWidth + DSTileGrid::gap), rowTop, tileWidth, rowHeight));
            QVERIFY(tiles[i]->parentWidget() == &grid);
        }
        QCOMPARE(grid.heightForWidth(width), rowTop + rowHeight);
    }

    // One heading for screen readers, "Шаг N из M. Title", its texts not read on their own.
    void stepHeader()
    {
        DSStepHeader header(3);
        header.set(1, u"Какие услуги"_s);
        QAccessibleInterface* a = acc(&header);
        QCOMPARE(a->role(), QAccessible::Heading);
        QCOMPARE(a->text(QAccessible::Name), u"Шаг 2 из 3. Какие услуги"_s);
        QCOMPARE(a->childCount(), 0);
        QCOMPARE(header.lineText(), u"Шаг 2 из 3"_s);
        isRussian = false;
        header.set(2, u"Where"_s);
        QCOMPARE(a->text(QAccessible::Name), u"Step 3 of 3. Where"_s);
    }

    // Bars fill up to the current step (at once while hidden).
    void stepBars()
    {
        DSStepBars bars(3);
        bars.setIndex(1);
        QCOMPARE(bars.fill(0), 1.0);
        QCOMPARE(bars.fill(1), 1.0);
        QCOMPARE(bars.fill(2), 0.0);
    }

    // Parts stack under the heading at the gaps given; the heading reads as one.
    void formStep()
    {
        DSFormStep step;
        step.title()->setPlain(u"Вход"_s);
        DSText* line = step.addLine(6);
        line->setPlain(u"Пришлём код"_s);
        auto* field = step.add(new DSField(u"Почта"_s), 20);
        auto* button = step.add(new DSButton(u"Получить код"_s, [] {}), DS::Space::l);
        step.resize(360, step.heightForWidth(360) > 0 ? step.heightForWidth(360) : step.sizeHint().height());
        step.show();
        QVERIFY(QTest::qWaitForWindowExposed(&step));
        QCOMPARE(acc(step.title())->role(), QAccessible::Heading);
        QCOMPARE(line->geometry().top() - step.title()->geometry().bottom() - 1, 6);
        QCOMPARE(field->geometry().top() - line->geometry().bottom() - 1, 20);
        QCOMPARE(button->geometry().top() - field->geometry().bottom() - 1, DS::Space::l);
        QCOMPARE(button->parentWidget(), &step);
    }

    // The leading button is a fixed 120 before the primary; hidden, it leaves no gap.
    void actionBar()
    {
        DSActionBar bar;
        bar.resize(400, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.leading(), nullptr);
        QCOMPARE(bar.primary()->geometry().width(), 400 - 2 * DS::Space::l);
        DSButton* back = bar.addLeading();
        QCOMPARE(bar.addLeading(), back); // once
        QVERIFY(back->isSecondary());
        QApplication::processEvents(); // a child added to a shown bar shows at the next turn
        bar.layout()->activate();
        QCOMPARE(back->width(), DSActionBar::leadingWidth);
        QCOMPARE(back->x(), DS::Space::l);
        QCOMPARE(bar.primary()->x(), back->geometry().right() + 1 + DS::Space::s);
        QCOMPARE(bar.primary()->geometry().right(), 400 - DS::Space::l - 1);
        back->hide();
        bar.layout()->activate();
        QCOMPARE(bar.primary()->x(), DS::Space::l);
    }

    // A control may clear its own layout from inside its tap: it goes hidden and nameless at once
    // and is deleted at the next turn of the loop; the closing items stay.
    void clearLayoutInsideATap()
    {
        QWidget holder;
        QVBoxLayout* col = ui::column(&holder);
        QPointer<DSButton> button = new DSButton(u"Очистить"_s);
        button->setObjectName(u"clear"_s);
        QPointer<QWidget> other = new QWidget;
        col->addWidget(button);
        col->addWidget(other);
        col->addStretch(1);
        button->setOnPressed([col] { ui::clearLayout(col, 1); });
        holder.show();
        button->activate();
        QVERIFY(button);
        QVERIFY(button->isHidden());
        QVERIFY(button->objectName().isEmpty());
        QCOMPARE(col->count(), 1);
        QVERIFY(col->itemAt(0)->spacerItem());
        flushDeletes();
        QVERIFY(!button);
        QVERIFY(!other);
    }

    // Rows put in again keep their widgets and the rules between them; setRows retires the rows
    // that leave, placeRows only hides them for the caller. Shown inside a window on screen, the
    // rows are laid out when the call returns, and every layout on the way up works again.
    void rowsPutInAgain()
    {
        QWidget window;
        QVBoxLayout* outer = ui::column(&window);
        auto* body = new QWidget;
        QVBoxLayout* col = ui::column(body);
        outer->addWidget(body);
        outer->addStretch(1);
        window.resize(300, 2000);
        window.show();
        QList<QPointer<QWidget>> made;
        QList<QWidget*> rows;
        for (int i = 0; i < 40; ++i) {
            auto* row = new QWidget;
            row->setFixedHeight(20);
            made.append(row);
            rows.append(row);
        }
        int rules = 0;
        const auto rule = [&rules] {
            ++rules;
            auto* w = new QWidget;
            w->setFixedHeight(1);
            return w;
        };
        ui::setRows(col, rows, rule);
        QCOMPARE(rules, 39);
        QVERIFY(outer->isEnabled() && col->isEnabled());
        for (int i = 1; i < rows.size(); ++i)
            QCOMPARE(rows.at(i)->y(), rows.at(i - 1)->y() + 21);
        QCOMPARE(body->height(), 40 * 20 + 39);

        // Every other row leaves: the rules left over are retired, none made.
        QList<QWidget*> half;
        for (int i = 0; i < rows.size(); i += 2)
            half.append(rows.at(i));
        ui::placeRows(col, half, rule);
        QCOMPARE(rules, 39);
        QVERIFY(made.at(1)->isHidden());
        QCOMPARE(half.last()->y(), 19 * 21);
        ui::setRows(col, rows, rule);
        QCOMPARE(rules, 39 + 20);
        QVERIFY(made.at(1)->isVisible());
        QCOMPARE(rows.last()->y(), 39 * 21);
        ui::setRows(col, half, rule);
        flushDeletes();
        QVERIFY(!made.at(1));
        QVERIFY(made.at(2));
        QCOMPARE(body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 20 + 19);
    }

    // Keyed rows: a record listed again with an equal value keeps its widget wherever it moves, a
    // changed one is made anew, records of one id each keep one widget, and the widgets of records
    // no longer listed are retired.
    void keyedRowsKeepTheirWidgets()
    {
        DSKeyed<int> keyed;
        int made = 0;
        const auto make = [&made](const int& v) {
            ++made;
            auto* w = new QWidget;
            w->setProperty("value", v);
            return static_cast<QWidget*>(w);
        };
        using Item = DSKeyed<int>::Item;
        QVERIFY(keyed.update({{u"a"_s, 1}, {u"b"_s, 2}, {u"b"_s, 2}, {u"c"_s, 3}}, make));
        QCOMPARE(made, 4);
        const QList<QWidget*> first = keyed.widgets();
        QVERIFY(first.at(1) != first.at(2));
        QPointer<QWidget> c = first.at(3);

        QVERIFY(!keyed.update({{u"a"_s, 1}, {u"b"_s, 2}, {u"b"_s, 2}, {u"c"_s, 3}}, make));
        // Reversed, "a" changed, "c" gone, "d" new.
        const QList<Item> next{{u"d"_s, 4}, {u"b"_s, 2}, {u"b"_s, 2}, {u"a"_s, 9}};
        QVERIFY(keyed.update(next, make));
        QCOMPARE(made, 6);
        const QList<QWidget*> second = keyed.widgets();
        QCOMPARE(second.size(), 4);
        QCOMPARE(second.at(1), first.at(1));
        QCOMPARE(second.at(2), first.at(2));
        QVERIFY(second.at(3) != first.at(0));
        QCOMPARE(second.at(3)->property("value").toInt(), 9);
        QCOMPARE(keyed.widget(u"d"_s), second.at(0));
        flushDeletes();
        QVERIFY(!c);
        for (QWidget* w : second)
            delete w;
    }

    // Capped at one line without wrapping, a text ends in an ellipsis where its width runs out and
    // still reads whole; it asks for its whole width but takes any.
    void oneLineElides()
    {
        const QString name = u"Салон красоты и здоровья «Айгуль» на проспекте Чуй"_s;
        DSText text(name, T::headline);
        text.setMaxLines(1);
        text.show();
        QCOMPARE(text.minimumSizeHint().width(), 0);
        QVERIFY(text.sizeHint().width() >= QFontMetrics(text.font()).horizontalAdvance(name));
        text.resize(text.sizeHint());
        QVERIFY(!text.isElided());
        QCOMPARE(text.text(), name);
        text.resize(120, text.sizeHint().height());
        QVERIFY(text.isElided());
        QVERIFY(text.text().endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(text.font()).horizontalAdvance(text.text()) <= 120);
        QCOMPARE(acc(&text)->text(QAccessible::Name), name);
        text.resize(text.sizeHint());
        QCOMPARE(text.text(), name);
    }

    // A column that keeps its heights answers what a plain column of the same rows answers, at
    // each width asked and after a row's text changes, a row hides or the spacing changes; a
    // width asked again is not measured again.
    void keptColumnFollowsItsRows()
    {
        QWidget kept;
        QWidget plain;
        auto* keptColumn = new DSColumnLayout(&kept);
        QVBoxLayout* plainColumn = ui::column(&plain);
        QList<DSText*> keptRows;
        QList<DSText*> plainRows;
        for (const QString& text : {u"Стрижка"_s, u"Маникюр с покрытием"_s, u"Брови"_s}) {
            keptRows.append(ui::wrappedText(T::body, &kept, text));
            keptColumn->addWidget(keptRows.last());
            plainRows.append(ui::wrappedText(T::body, &plain, text));
            plainColumn->addWidget(plainRows.last());
        }
        kept.show();
        plain.show();
        const auto same = [&](const char* when) {
            for (const int width : {320, 60, 320, 60, 1200}) {
                QVERIFY2(kept.heightForWidth(width) == plain.heightForWidth(width), when);
                QVERIFY2(keptColumn->minimumHeightForWidth(width) == plainColumn->minimumHeightForWidth(width), when);
            }
        };
        same("at first");
        const int measured = keptColumn->measured();
        same("asked again");
        QCOMPARE(keptColumn->measured(), measured);

        const int narrow = kept.heightForWidth(60);
        const QString longer = u"Стрижка горячими ножницами с укладкой и уходом за кончиками волос"_s;
        keptRows.at(0)->setPlain(longer);
        plainRows.at(0)->setPlain(longer);
        same("after a text change");
        QVERIFY(kept.heightForWidth(60) > narrow);
        keptRows.at(1)->hide();
        plainRows.at(1)->hide();
        same("after a row hid");
        keptColumn->setSpacing(12);
        plainColumn->setSpacing(12);
        same("after the spacing changed");
        QVERIFY(keptColumn->measured() > measured);
    }

    // A line of plain text paints as the stock label paints it, wherever it stands in its box and
    // after its text, style or colour changed since it was last painted.
    void paintsAsALabel_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("change");
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::addRow("left") << left << QSize(320, 40) << QString();
        QTest::addRow("right") << int(Qt::AlignRight | Qt::AlignVCenter) << QSize(320, 40) << QString();
        QTest::addRow("centred") << int(Qt::AlignCenter) << QSize(320, 40) << QString();
        QTest::addRow("top") << int(Qt::AlignLeft | Qt::AlignTop) << QSize(320, 40) << QString();
        QTest::addRow("bottom right") << int(Qt::AlignRight | Qt::AlignBottom) << QSize(320, 40) << QString();
        QTest::addRow("lower than its line") << left << QSize(320, 11) << QString();
        QTest::addRow("narrower than its line") << int(Qt::AlignCenter) << QSize(70, 40) << QString();
        QTest::addRow("text changed") << left << QSize(320, 40) << u"text"_s;
        QTest::addRow("style changed") << left << QSize(320, 40) << u"style"_s;
        QTest::addRow("colour changed") << left << QSize(320, 40) << u"colour"_s;
        QTest::addRow("made wrapping") << left << QSize(120, 60) << u"wrap"_s;
    }
    void paintsAsALabel()
    {
        QFETCH(int, align);
        QFETCH(QSize, size);
        QFETCH(QString, change);
        DSText text(u"Стрижка и укладка · от 1 400 сом"_s, T::headline);
        text.setAlignment(Qt::Alignment(align));
        text.resize(size);
        (void)text.grab();
        if (change == u"text")
            text.setPlain(u"Маникюр, педикюр"_s);
        else if (change == u"style")
            text.setStyle(T::caption);
        else if (change == u"colour")
            text.setColorFn([] { return QColor(Qt::red); });
        else if (change == u"wrap")
            text.setWordWrap(true);
        QLabel label;
        label.setTextFormat(Qt::PlainText);
        label.setFont(text.font());
        label.setPalette(text.palette());
        label.setAlignment(text.alignment());
        label.setWordWrap(text.wordWrap());
        label.setText(text.text());
        label.resize(size);
        QCOMPARE(text.grab().toImage(), label.grab().toImage());
    }

    // Text keeps its colour inside a scroll area's viewport as well as on a plain page.
    void keepsItsColourOnAViewport()
    {
        QAbstractScrollArea area;
        auto* onViewport = new DSText(u"от 1 400 сом"_s, T::caption, area.viewport());
        onViewport->setColorFn([] { return QColor(Qt::red); });
        onViewport->resize(200, 30);
        area.resize(300, 120);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(onViewport->palette().color(onViewport->foregroundRole()), QColor(Qt::red));
        const QImage shot = onViewport->grab().toImage();
        bool red = false;
        for (int y = 0; y < shot.height() && !red; ++y)
            for (int x = 0; x < shot.width() && !red; ++x) {
                const QColor c = shot.pixelColor(x, y);
                red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY2(red, "the text is drawn in its own colour");
    }

private:
    RecordingHaptics m_haptics;
};

QTEST_MAIN(TestDsCompose)
#include "test_ds_compose.moc"
