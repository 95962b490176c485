// The small kit pieces of the report menu, the photo strips and the review marks: the wrap, the
// popup placement, the menu, the plain icon button and the star sizes.

#include "kit/controls/ds_button.h"
#include "kit/controls/ds_marks.h"
#include "kit/controls/ds_stepper.h"
#include "kit/ds_focus.h"
#include "kit/layout/ds_wrap.h"
#include "kit/overlays/ds_menu.h"
#include "support/ui_test_util.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// Layout and placement rules are checked as plain calculations from tables; the menus, lists and
// focus are checked on windows that are really shown.
class TestDsMenu : public QObject {
    Q_OBJECT

    RecordingHaptics m_haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    // Runs before each data row too, so a keyboard flag or haptic left by one row does not reach
    // the next.
    void init() { resetKit(m_haptics); }

    void wrapArrange_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("rects");
        const QSize t(96, 96);
        // The gap is 8: 96 + 8 + 96 = 200 fills the width exactly and still fits, while 199 in the
        // next row sends the second box down to y = 96 + 8 = 104.
        QTest::addRow("one row") << QList<QSize>{t, t} << 200 << QList<QRect>{{0, 0, 96, 96}, {104, 0, 96, 96}};
        QTest::addRow("one pixel short wraps")
            << QList<QSize>{t, t} << 199 << QList<QRect>{{0, 0, 96, 96}, {0, 104, 96, 96}};
        // 40 + 8 + 40 = 88 fits into 90 and a third box does not. The next row starts below the
        // tallest box, at 50 + 8 = 58, and the lower boxes stay at the top of their row.
        QTest::addRow("rows as tall as their tallest")
            << QList<QSize>{{40, 20}, {40, 50}, {40, 10}} << 90
            << QList<QRect>{{0, 0, 40, 20}, {48, 0, 40, 50}, {0, 58, 40, 10}};
        // The wide box keeps its 300 px instead of being cut to 100, and nothing shares its row:
        // the rows start at 0, 10 + 8 = 18 and 28 + 8 = 36.
        QTest::addRow("wider than the width: a row of its own")
            << QList<QSize>{{30, 10}, {300, 10}, {30, 10}} << 100
            << QList<QRect>{{0, 0, 30, 10}, {0, 18, 300, 10}, {0, 36, 30, 10}};
        QTest::addRow("nothing") << QList<QSize>{} << 100 << QList<QRect>{};
    }

    void wrapArrange()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, width);
        QFETCH(QList<QRect>, rects);
        QCOMPARE(DSWrap::arrange(sizes, width, 8), rects);
    }

    void wrapFollowsItsWidgets()
    {
        QWidget window;
        auto* wrap = new DSWrap(6, &window);
        QList<QWidget*> boxes;
        for (int i = 0; i < 3; ++i) {
            auto* b = new QWidget;
            b->setFixedSize(72, 72);
            boxes << b;
        }
        wrap->setWidgets(boxes);
        // No layout manages the wrap here, so the test has to give it the height that belongs to
        // its width.
        wrap->resize(160, wrap->heightForWidth(160));
        window.show();
        // With a gap of 6, two boxes take 72 + 6 + 72 = 150 of the 160 and the third wraps, so the
        // height is two rows and one gap, also 150.
        QCOMPARE(wrap->heightForWidth(160), 72 * 2 + 6);
        QCOMPARE(boxes[2]->pos(), QPoint(0, 78));
        // A hidden widget leaves its place to the next one.
        boxes[1]->hide();
        // The new arrangement may come through the event loop, so it is waited for. The last box
        // moves up into the hidden one's place at 72 + 6 = 78.
        QTRY_COMPARE(boxes[2]->pos(), QPoint(78, 0));
        QCOMPARE(wrap->heightForWidth(160), 72);
    }

    void popupPlacement_data()
    {
        // The rows share a popup of 200 × 150, bounds of 800 × 600 and a distance of 4 px from the
        // anchor, so under an anchor at y = 100 the popup starts at 100 + 48 + 4 = 152.
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<bool>("alignRight");
        QTest::addColumn<QPoint>("at");
        QTest::addRow("under, left edges met") << QRect(100, 100, 48, 48) << false << QPoint(100, 152);
        QTest::addRow("under, right edges met") << QRect(300, 100, 48, 48) << true << QPoint(348 - 200, 152);
        // Below, the popup would start at 552 and end at 702, past 600, so it goes above the
        // anchor, to y = 346.
        QTest::addRow("no room below: over it") << QRect(300, 500, 48, 48) << true << QPoint(148, 500 - 4 - 150);
        // Meeting the right edges would put the left one at 58 - 200 = -142, outside, so the other
        // alignment is taken. The next row is the mirror case: 700 + 200 = 900 is past 800, and
        // 748 - 200 = 548 fits.
        QTest::addRow("no room on the left: the left edges met") << QRect(10, 100, 48, 48) << true << QPoint(10, 152);
        QTest::addRow("no room on the right: the right edges met") << QRect(700, 100, 48, 48) << false
                                                                   << QPoint(548, 152);
        // Both alignments start left of 0, at -182 and -30, so x becomes 0.
        QTest::addRow("no room either way: kept inside on the left") << QRect(-30, 100, 48, 48) << true
                                                                     << QPoint(0, 152);
        // Both alignments end past 800, at 1020 and 868, so x becomes 800 - 200 = 600.
        QTest::addRow("no room either way: kept inside on the right") << QRect(820, 100, 48, 48) << false
                                                                      << QPoint(600, 152);
    }

    void popupPlacement()
    {
        QFETCH(QRect, anchor);
        QFETCH(bool, alignRight);
        QFETCH(QPoint, at);
        const QRect r = popupGeometry(anchor, QSize(200, 150), QRect(0, 0, 800, 600), alignRight);
        QCOMPARE(r.topLeft(), at);
        QCOMPARE(r.size(), QSize(200, 150));
    }

    // Opened from a control near a narrow window's edge, a menu stays inside the window rather than
    // jutting out past it onto the desktop; one wider than the window keeps to the screen.
    void popupStaysInsideItsWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("inside");
        QTest::addRow("narrow window") << 260 << true;
        QTest::addRow("menu wider than the window") << 120 << false;
    }

    void popupStaysInsideItsWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, inside);
        QWidget window;
        // Placed away from the screen's left edge, so there is desktop on that side for a wrongly
        // placed menu to jut out onto.
        window.setGeometry(200, 100, windowWidth, 300);
        auto* anchor = new DSIconButton(u"more_vert"_s, {}, &window);
        // Close to the window's left edge, so a menu that met the button's right edge would stick
        // out on the left.
        anchor->setGeometry(4, 10, 48, 48);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* popup = new DSMenu({{u"Филиал на Токтогула"_s, u"check"_s}, {u"Филиал в Оше"_s, {}}}, u"Филиалы"_s, anchor);
        popup->popup();
        QVERIFY(popup && popup->isVisible());
        const QRect r = popup->geometry();
        if (inside) {
            QVERIFY2(r.left() >= window.geometry().left() && r.right() <= window.geometry().right(),
                     qPrintable(u"%1..%2 in %3..%4"_s.arg(r.left()).arg(r.right()).arg(window.geometry().left())
                                    .arg(window.geometry().right())));
        } else {
            // A menu wider than the window has to pass one of its edges; which one is left open.
            QVERIFY(r.left() < window.geometry().left() || r.right() > window.geometry().right());
        }
        popup->close();
    }

    void popupWithNoRoomEitherWayStaysBelow()
    {
        // Below, the popup would end at 144 + 500 = 644, past 600; above, it would start at 100 -
        // 4 - 500 = -404. With neither fitting it stays below, where at least its top can be seen.
        const QRect r = popupGeometry(QRect(0, 100, 40, 40), QSize(100, 500), QRect(0, 0, 800, 600), false);
        QCOMPARE(r.top(), 144);
    }

    void menuListsAndChooses()
    {
        QWidget window;
        window.resize(400, 300);
        auto* anchor = new DSIconButton(u"more_vert"_s, {}, &window);
        anchor->move(300, 10);
        window.show();
        auto* menu = new DSMenu({{u"Пожаловаться"_s, {}}, {u"Скрыть отзывы автора"_s, {}}}, u"Ещё"_s, anchor);
        menu->popup();
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->accessibleRole(), QAccessible::PopupMenu);
        QCOMPARE(menu->options().size(), 2);
        for (auto* o : menu->options()) {
            QCOMPARE(o->height(), 48);
            // Neither entry has the check icon, so no option counts as current.
            QVERIFY(!o->isCurrent());
        }
        QVERIFY(menu->width() >= DSMenu::minWidth);
        // Its right edge on the button's.
        QCOMPARE(menu->geometry().right(), anchor->mapToGlobal(QPoint(anchor->width() - 1, 0)).x());
        int chosen = -1;
        // Connected before the option is activated, or the signal would be missed. The lambda
        // writes to a local, which is fine because the menu is used only inside this function.
        connect(menu, &DSPickerPopup::chosen, this, [&chosen](int i) { chosen = i; });
        menu->options().at(1)->activate();
        QCOMPARE(chosen, 1);
        menu->close();
    }

    // An open menu or drop-down list is read under the control that opened it: one named node per
    // entry with its role and checked state; the current entry holds the focus.
    void openListsAreReadUnderTheirOpener_data()
    {
        // The role and the current index decide what is expected: -1 means that no entry is
        // current, and then the entries are not checkable at all.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("checkable");
        QTest::addRow("a menu with its current entry") << u"menu"_s << 1 << int(QAccessible::MenuItem) << true;
        QTest::addRow("a menu of actions") << u"menu"_s << -1 << int(QAccessible::MenuItem) << false;
        QTest::addRow("a drop-down list") << u"picker"_s << 2 << int(QAccessible::ListItem) << true;
    }
    void openListsAreReadUnderTheirOpener()
    {
        QFETCH(QString, kind);
        QFETCH(int, current);
        QFETCH(int, role);
        QFETCH(bool, checkable);
        const QStringList labels{u"Русский"_s, u"English"_s, u"Кыргызча"_s};
        QWidget window;
        window.resize(400, 300);
        auto* column = new QVBoxLayout(&window);
        QWidget* opener = nullptr;
        DSPickerPopup* list = nullptr;
        if (kind == u"menu") {
            auto* button = new DSIconButton(u"more_vert"_s, [] {}, &window);
            column->addWidget(button);
            window.show();
            QList<DSPickerEntry> entries;
            // A menu learns its current entry from the check icon, while the picker below is given
            // a value; its items use their index as the value, so current means the same in both.
            for (int i = 0; i < labels.size(); ++i)
                entries.append({labels.at(i), i == current ? u"check"_s : QString()});
            auto* menu = new DSMenu(entries, u"Язык"_s, button);
            menu->popup();
            opener = button;
            list = menu;
        } else {
            QList<DSPickerField<int>::Item> items;
            for (int i = 0; i < labels.size(); ++i)
                items.append({i, labels.at(i)});
            auto* field = new DSPickerField<int>(u"Язык"_s, current, items, [](const int&) {}, &window);
            column->addWidget(field);
            window.show();
            field->openPopup();
            // The list belongs to the field's display part, not to the field as a whole, so that
            // is the node to look under.
            opener = field->display();
            list = field->popup();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(list && list->isVisible());
        // With no current entry the first one takes the focus.
        const int focused = current >= 0 ? current : 0;
        QTRY_VERIFY(list->options().at(focused)->hasFocus());
        // The window's tree leads to the list, and the list back to the window.
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(list);
        // Climbs from the list towards the window; ending on null would mean that the chain of
        // parents is broken and a screen reader could not place the list.
        QAccessibleInterface* up = read;
        while (up && up->object() != &window)
            up = up->parent();
        QVERIFY(up);
        QAccessibleInterface* openerRead = QAccessible::queryAccessibleInterface(opener);
        // The open list is the last child of its opener. The index is checked the other way round
        // as well, because the two directions have to agree.
        QCOMPARE(openerRead->child(openerRead->childCount() - 1)->object(), list);
        QCOMPARE(openerRead->indexOfChild(read), openerRead->childCount() - 1);
        // The menu button is a direct child of the window, but the picker's display may sit
        // deeper, so having a parent is enough.
        QVERIFY(root->indexOfChild(openerRead) >= 0 || openerRead->parent());
        QCOMPARE(read->text(QAccessible::Name), u"Язык"_s);
        for (int i = 0; i < labels.size(); ++i) {
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(list->options().at(i));
            QCOMPARE(item->text(QAccessible::Name), labels.at(i));
            QCOMPARE(int(item->role()), role);
            QCOMPARE(bool(item->state().checkable), checkable);
            QCOMPARE(bool(item->state().checked), i == current);
            QCOMPARE(bool(item->state().focused), i == focused);
        }
        // Asking the opener for its focused child has to lead into the open list, down to the
        // entry itself.
        QCOMPARE(openerRead->focusChild()->object(), list->options().at(focused));
        list->close();
    }

    // The opener gets its focus ring back when a menu opened from the keyboard closes, and not
    // when the menu was used with the mouse.
    void closedMenuGivesTheRingBack_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::addRow("keyboard") << true;
        QTest::addRow("mouse") << false;
    }
    void closedMenuGivesTheRingBack()
    {
        QFETCH(bool, keyboard);
        QWidget window;
        window.resize(400, 300);
        auto* column = new QVBoxLayout(&window);
        auto* button = new DSIconButton(u"more_vert"_s, [] {}, &window);
        column->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Showing the window may already have focused the button; clearing that first makes the
        // next call a real focus change with the Tab reason, which brings the ring.
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(button->showsFocusRing());
        auto* menu = new DSMenu({{u"Русский"_s, u"check"_s}, {u"English"_s, {}}}, u"Язык"_s, button);
        menu->popup();
        QTRY_VERIFY(menu->options().at(0)->hasFocus());
        // Both rows open the menu in the same way; only this flag, set just before closing,
        // decides whether the ring comes back.
        DS::setKeyboardInUse(keyboard);
        menu->close();
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(button->showsFocusRing(), keyboard);
    }

    void plainIconButton()
    {
        DSIconButton b(u"more_vert"_s, [] {});
        b.setPlain(true);
        QVERIFY(b.isPlain());
        QCOMPARE(b.iconColor(), DS::palette().inkSecondary);
        b.setIconColor(QColor(Qt::white));
        QCOMPARE(b.iconColor(), QColor(Qt::white));
        // Without a callback it reads disabled, whatever colour it was given.
        b.setOnTap({});
        // The missing callback wins over the white set above, so a disabled button cannot look
        // active.
        QCOMPARE(b.iconColor(), DS::palette().inkTertiary);
        QCOMPARE(b.sizeHint(), QSize(48, 48));
    }

    void starSizes()
    {
        DSStars small(3, 14);
        // Five stars side by side with no gap: 5 × 14 = 70. Without a size the stars are 16 px,
        // which gives 5 × 16 = 80 below.
        QCOMPARE(small.size(), QSize(70, 14));
        QCOMPARE(small.accessibleText(), u"3 из 5"_s);
        DSStars plain(4);
        QCOMPARE(plain.size(), QSize(80, 16));

        DSStarPicker picker(5, [](int) {});
        picker.setStarSize(36);
        QCOMPARE(picker.starSize(), 36);
        // Stars under 48 keep the 48 × 48 tap area; larger ones grow it.
        QCOMPARE(picker.sizeHint(), QSize(240, 48));
        picker.resize(picker.sizeHint());
        // Stars are numbered from 1, so star 2 starts one tap area in, at x = 48. The picker is
        // never shown, hence the explicit resize before this.
        QCOMPARE(picker.starArea(2), QRectF(48, 0, 48, 48));
        picker.setStarSize(56);
        QCOMPARE(picker.sizeHint(), QSize(280, 56));
    }
};

QTEST_MAIN(TestDsMenu)
#include "test_ds_menu.moc"
