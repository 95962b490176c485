/*
 * Drives the kit's choice controls (stepper, star picker, toggle and check rows, drop-down picker,
 * chips, chip rows and grids, select tile, search field) with synthetic mouse, key, wheel and
 * screen-reader input. The callbacks handed to a control record into local variables, and the
 * checks then compare those records with the control's colours, geometry, focus and accessible
 * state. A control asks for a new value through its callback but keeps the old one until the test
 * sets it, so repeated presses ask for the same thing. Haptic clicks are collected in one recorder
 * shared by the test slots and reset before each run.
 */
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_chip_grid.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/ds_stepper.h"
#include "kit/ds.h"
#include "support/ui_test_util.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Qt keeps and owns the returned interface, so callers don't delete it. The tests hold on to one
// and read it again after changing the widget, which checks that its state and texts are computed
// when asked.
QAccessibleInterface* acc(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

QStringList actions(QWidget* w)
{
    // A widget with no actions may have no action interface at all, and that counts as an empty
    // list here. The widget must have an accessible interface, as that pointer is used straight
    // away.
    QAccessibleActionInterface* a = acc(w)->actionInterface();
    return a ? a->actionNames() : QStringList{};
}

// Whether the widget took the wheel turn.
bool wheel(QWidget* w, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF pos = QPointF(w->rect().center());
    // The pixel delta is left empty, so the turn is carried by the angle alone. Qt counts angles
    // in eighths of a degree: 120 is one notch of 15 degrees, and a negative y turns the wheel
    // toward the user.
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the event can live on the stack and its accepted
    // flag is final on the next line.
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// Twelve chips in a row 300 wide: more than it shows.
struct ChipRowOfTwelve {
    // Static because it runs as a member initializer, before the struct is fully built. Chip 0 is
    // the selected one.
    static QList<QWidget*> make()
    {
        QList<QWidget*> out;
        for (int i = 0; i < 12; ++i)
            out << new DSChip(u"Категория %1"_s.arg(i), i == 0, [] {});
        return out;
    }
    // Must stay declared before the row: members are built in order of declaration, and the row is
    // constructed from this list.
    QList<QWidget*> chips = make();
    DSChipRow row{chips};
    ChipRowOfTwelve()
    {
        // No layout sets the size here, so it is given by hand. The tests check that
        // maxScrollOffset() is above 0 before they rely on the overflow.
        row.resize(300, row.sizeHint().height());
        row.show();
    }
};

// A control under test between two chips in a window: keys start from the chip before it.
struct Between {
    // Parent of both chips and, once show() has run, of the middle control too. It deletes them
    // all with itself, so the control under test is made with new and not deleted by the test.
    QWidget window;
    DSChip* before = new DSChip(u"До"_s, false, [] {}, &window);
    DSChip* after = nullptr;

    // Call once, before press(): it also creates the chip after, which focusIs() compares with.
    // Returns false if the window doesn't appear in time.
    bool show(QWidget* middle, QSize size)
    {
        auto* col = new QVBoxLayout(&window);
        col->addWidget(before);
        col->addWidget(middle);
        // Made after the middle, it follows it in the focus chain.
        after = new DSChip(u"После"_s, false, [] {}, &window);
        col->addWidget(after);
        window.resize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // Keyboard focus is given only within the active window; without this the wait in press()
        // could run out.
        QApplication::setActiveWindow(&window);
        return true;
    }
    // Each key to the widget with the focus then; the focus at the end.
    QWidget* press(const QList<int>& keys)
    {
        before->setFocus(Qt::OtherFocusReason);
        // Focus may arrive a little later than it was asked for. If it doesn't come, the null
        // returned here makes focusIs() false for either kind of expectation, so the test fails at
        // its own check.
        if (!QTest::qWaitFor([this] { return before->hasFocus(); }))
            return nullptr;
        // The focus widget is looked up again for every key, because the key before may have moved
        // it. With Tab, Right, the Tab goes to the chip before and the Right to whichever chip the
        // Tab reached.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        return QApplication::focusWidget();
    }
    // Whether the focus is on `expected` with its ring, or on the chip after when that is null.
    bool focusIs(QWidget* now, QWidget* expected) const
    {
        if (!expected)
            return now == after;
        // The cast gives null for a null pointer and for a widget that isn't pressable, so both
        // end as false instead of a crash.
        auto* pressable = qobject_cast<DSPressable*>(now);
        return now == expected && pressable && pressable->showsFocusRing();
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row, reading the row's columns with QFETCH.
class TestDsChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The kit gets the address of the recorder, so what it reports shows up in m_haptics.given.
    void initTestCase() { setUpKit(&m_haptics); }
    // Runs before each test and before each row of a table. The haptic counts below start from an
    // empty list because of it, and tests that switch the language to English at their end leave
    // it to this call to bring the Russian texts back.
    void init() { resetKit(m_haptics); }

    // Each button works only with its callback; a press gives a selection click first; the
    // screen reader offers only the actions that have a callback, read as the value they lead to.
    void stepperButtons_data()
    {
        QTest::addColumn<bool>("canDecrease");
        QTest::addColumn<bool>("canIncrease");
        QTest::addRow("both") << true << true;
        QTest::addRow("at the minimum") << false << true;
        QTest::addRow("at the maximum") << true << false;
        QTest::addRow("neither") << false << false;
    }
    void stepperButtons()
    {
        QFETCH(bool, canDecrease);
        QFETCH(bool, canIncrease);
        int decreased = 0;
        int increased = 0;
        // The texts are the label, the value, the value after an increase and the value after a
        // decrease. An empty std::function means no callback; both branches are wrapped in the
        // type because a lambda and an empty function have no common type for the conditional
        // operator.
        DSStepperField stepper(u"Мастеров"_s, u"2"_s, u"3"_s, u"1"_s,
                               canDecrease ? std::function<void()>([&] { ++decreased; }) : std::function<void()>(),
                               canIncrease ? std::function<void()>([&] { ++increased; }) : std::function<void()>());
        stepper.resize(300, stepper.sizeHint().height());
        stepper.show();
        // The buttons are areas of the one widget and not child widgets, so the clicks go to the
        // stepper itself at a point inside the area.
        QTest::mouseClick(&stepper, Qt::LeftButton, {}, stepper.minusArea().center().toPoint());
        QTest::mouseClick(&stepper, Qt::LeftButton, {}, stepper.plusArea().center().toPoint());
        QCOMPARE(decreased, canDecrease ? 1 : 0);
        QCOMPARE(increased, canIncrease ? 1 : 0);
        // A dead button gives no click: two for "both", one at either limit, none for "neither".
        QCOMPARE(m_haptics.given.size(), int(canDecrease) + int(canIncrease));
        QCOMPARE(stepper.minusColor(), canDecrease ? DS::palette().accent : DS::palette().inkTertiary);
        QCOMPARE(stepper.plusColor(), canIncrease ? DS::palette().accent : DS::palette().inkTertiary);

        // The tap area reaches past the 24 px icon to the 48 px square.
        const QRectF minus = stepper.minusArea();
        QCOMPARE(minus.size(), QSizeF(48, 48));
        // This is the second press on minus, so its count goes from 1 to 2, or stays at 0 without
        // a callback.
        QTest::mouseClick(&stepper, Qt::LeftButton, {}, (minus.topLeft() + QPointF(2, 2)).toPoint());
        QCOMPARE(decreased, canDecrease ? 2 : 0);

        QAccessibleInterface* a = acc(&stepper);
        QCOMPARE(a->role(), QAccessible::SpinBox);
        QCOMPARE(a->text(QAccessible::Name), u"Мастеров"_s);
        QCOMPARE(a->text(QAccessible::Value), u"2"_s);
        // One missing callback disables just its own button; the control counts as disabled when
        // both are missing.
        QCOMPARE(a->state().disabled, !canDecrease && !canIncrease);
        const QStringList names = actions(&stepper);
        QCOMPARE(names.contains(QAccessibleActionInterface::increaseAction()), canIncrease);
        QCOMPARE(names.contains(QAccessibleActionInterface::decreaseAction()), canDecrease);
        if (canIncrease)
            QCOMPARE(a->actionInterface()->localizedActionDescription(QAccessibleActionInterface::increaseAction()),
                     u"3"_s);
        if (canDecrease)
            QCOMPARE(a->actionInterface()->localizedActionDescription(QAccessibleActionInterface::decreaseAction()),
                     u"1"_s);
        // Drops the clicks from the mouse presses, so that the zero checked at the end is about
        // the screen-reader actions alone.
        m_haptics.given.clear();
        // The sum lets one comparison cover both actions. For "both" it is 3 here (two decreases,
        // one increase) and 5 afterwards. An action with no callback is still requested and must
        // change nothing.
        const int before = increased + decreased;
        a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        a->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(increased + decreased, before + int(canIncrease) + int(canDecrease));
        QCOMPARE(m_haptics.given.size(), 0); // screen-reader actions give no click
    }

    // The arrow keys press the buttons; the value stays what the caller sets.
    void stepperKeysAndTooltips()
    {
        int value = 1;
        DSStepperField stepper(u"Мастеров"_s, u"1"_s, u"2"_s, u"0"_s);
        // Declared before it is assigned because the lambdas inside call it by reference. It has
        // to stay alive as long as the stepper can still be pressed.
        std::function<void()> rebuild;
        rebuild = [&] {
            stepper.setValueTexts(QString::number(value), QString::number(value + 1), QString::number(value - 1));
            // The caller keeps the value within 1 to 3 by leaving a callback out at the limit. A
            // press runs rebuild, which replaces both callbacks while that press is still being
            // handled.
            stepper.setOnDecrease(value > 1 ? std::function<void()>([&] { --value; rebuild(); }) : std::function<void()>());
            stepper.setOnIncrease(value < 3 ? std::function<void()>([&] { ++value; rebuild(); }) : std::function<void()>());
        };
        // Sets the first callbacks; the stepper was built without any and would ignore the keys.
        rebuild();
        stepper.resize(300, stepper.sizeHint().height());
        stepper.show();
        stepper.setFocus(Qt::TabFocusReason);
        // From 1 the first two presses give 2 and 3. At 3 there is no increase callback, so the
        // other two do nothing.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&stepper, Qt::Key_Right);
        QCOMPARE(value, 3); // bounded by the caller's missing callback
        QCOMPARE(stepper.valueText(), u"3"_s);
        QVERIFY(!stepper.canIncrease());
        QTest::keyClick(&stepper, Qt::Key_Left);
        QCOMPARE(value, 2);
        // Three clicks for five key presses: two Rights that changed the value and the Left. The
        // two Rights at the limit give none.
        QCOMPARE(m_haptics.given, (QList<RecordingHaptics::Kind>{RecordingHaptics::selection, RecordingHaptics::selection,
                                                                  RecordingHaptics::selection}));
        QCOMPARE(DSStepperField::lessText(), u"Меньше"_s);
        // Changed last, because the checks above compare Russian texts. The static text functions
        // have to follow the language in force when they are called.
        isRussian = false;
        QCOMPARE(DSStepperField::moreText(), u"More"_s);
    }

    // Tapping star i asks for i; arrows move by one within 1-5.
    void starPickerMouseAndKeys_data()
    {
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("asked"); // 0: nothing asked
        QTest::addRow("right from 3") << 3 << int(Qt::Key_Right) << 4;
        QTest::addRow("left from 3") << 3 << int(Qt::Key_Left) << 2;
        QTest::addRow("right at 5") << 5 << int(Qt::Key_Right) << 0;
        QTest::addRow("left at 1") << 1 << int(Qt::Key_Left) << 0;
        // Left asks for nothing at 0 as well as at 1, so it can't be used to clear a score.
        QTest::addRow("left at 0") << 0 << int(Qt::Key_Left) << 0;
        QTest::addRow("right from 0") << 0 << int(Qt::Key_Right) << 1;
        // A digit asks for that score directly, here from 1 to 4 with no steps between.
        QTest::addRow("digit 4") << 1 << int(Qt::Key_4) << 4;
        QTest::addRow("end") << 2 << int(Qt::Key_End) << 5;
    }
    void starPickerMouseAndKeys()
    {
        QFETCH(int, stars);
        QFETCH(int, key);
        QFETCH(int, asked);
        QList<int> got;
        DSStarPicker picker(stars, [&](int n) { got << n; });
        picker.resize(400, 48);
        picker.show();
        picker.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&picker, Qt::Key(key));
        // The 0 in the table becomes an empty list: the callback must not run at all, not run with
        // 0.
        QCOMPARE(got, asked ? QList<int>{asked} : QList<int>{});
        QCOMPARE(picker.stars(), stars); // the caller sets the score
        // Only the list of scores is emptied. The haptics go on counting, which is why the key
        // press is still part of the sum below.
        got.clear();
        // Star areas are numbered from 1, like the scores.
        QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.starArea(2).center().toPoint());
        // The edge of a 48 px area, outside the 32 px star, still counts.
        QTest::mouseClick(&picker, Qt::LeftButton, {}, (picker.starArea(5).topRight() + QPointF(-1, 1)).toPoint());
        QCOMPARE(got, (QList<int>{2, 5}));
        // Two clicks for the two mouse presses, plus one if the key asked for something: 3 for
        // "right from 3", 2 for "right at 5".
        QCOMPARE(m_haptics.given.size(), (asked ? 1 : 0) + 2);
        // The fill follows the score given to the constructor, although 2 and 5 were asked for in
        // the meantime.
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(picker.starFilled(i), i <= stars);
    }

    // One adjustable element; increase and decrease only where a step is possible, without haptics.
    void starPickerAccessibility_data()
    {
        QTest::addColumn<int>("stars");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("increased");
        QTest::addColumn<QString>("decreased");
        QTest::addRow("4") << 4 << u"4 из 5"_s << u"5 из 5"_s << u"3 из 5"_s;
        // An empty text stands for a step that isn't possible; the test then expects the action to
        // be missing as well.
        QTest::addRow("5") << 5 << u"5 из 5"_s << QString() << u"4 из 5"_s;
        QTest::addRow("1") << 1 << u"1 из 5"_s << u"2 из 5"_s << QString();
        QTest::addRow("0") << 0 << u"0 из 5"_s << u"1 из 5"_s << QString();
    }
    void starPickerAccessibility()
    {
        QFETCH(int, stars);
        QFETCH(QString, value);
        QFETCH(QString, increased);
        QFETCH(QString, decreased);
        QList<int> got;
        DSStarPicker picker(stars, [&](int n) { got << n; });
        QAccessibleInterface* a = acc(&picker);
        QCOMPARE(a->role(), QAccessible::Slider);
        QCOMPARE(a->text(QAccessible::Name), u"Оценка"_s);
        QCOMPARE(a->text(QAccessible::Value), value);
        const QStringList names = actions(&picker);
        QCOMPARE(names.contains(QAccessibleActionInterface::increaseAction()), !increased.isEmpty());
        QCOMPARE(names.contains(QAccessibleActionInterface::decreaseAction()), !decreased.isEmpty());
        // Both steps count from the same score, as the picker keeps it until the caller sets
        // another. At 4 the list is 5, 3; a picker that moved by itself would give 5, 4.
        QList<int> expected;
        if (!increased.isEmpty()) {
            QCOMPARE(a->actionInterface()->localizedActionDescription(QAccessibleActionInterface::increaseAction()),
                     increased);
            a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
            expected << stars + 1;
        }
        if (!decreased.isEmpty()) {
            a->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
            expected << stars - 1;
        }
        QCOMPARE(got, expected);
        QCOMPARE(m_haptics.given.size(), 0);
        QAccessibleValueInterface* v = a->valueInterface();
        // Checked before use, so a missing value interface is a failed test and not a crash.
        QVERIFY(v);
        QCOMPARE(v->currentValue().toInt(), stars);
        QCOMPARE(v->maximumValue().toInt(), 5);
        // The interface fetched earlier must now answer in English, for example "4 of 5", so its
        // texts can't be stored ones. The next row expects Russian again.
        isRussian = false;
        QCOMPARE(a->text(QAccessible::Name), u"Score"_s);
        QCOMPARE(a->text(QAccessible::Value), QString::number(stars) + u" of 5"_s);
    }

    // Tapping anywhere asks for the opposite value; without a callback the row is disabled.
    void toggleRow_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("withCallback");
        QTest::addRow("off") << false << true;
        QTest::addRow("on") << true << true;
        QTest::addRow("disabled") << true << false;
    }
    void toggleRow()
    {
        QFETCH(bool, value);
        QFETCH(bool, withCallback);
        // Holds the values asked for, in order, so that both the number of calls and their
        // arguments are checked.
        QList<bool> got;
        DSToggleRow row(u"Уведомления"_s, value,
                        withCallback ? std::function<void(bool)>([&](bool v) { got << v; }) : std::function<void(bool)>());
        row.setSubtitle(u"О новых записях"_s);
        row.resize(360, row.heightForWidth(360));
        row.show();
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(10, row.height() / 2)); // on the title
        QTest::mouseClick(&row, Qt::LeftButton, {}, row.switchRect().center().toPoint());
        row.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&row, Qt::Key_Space);
        // The title, the switch and Space each ask once. The row doesn't flip itself, so from off
        // the list is true, true, true; a row that changed its own value would give true, false,
        // true.
        QCOMPARE(got, withCallback ? QList<bool>(3, !value) : QList<bool>{});
        QCOMPARE(row.value(), value);
        QVERIFY(row.height() >= 48);
        QAccessibleInterface* a = acc(&row);
        QCOMPARE(a->role(), QAccessible::CheckBox);
        QCOMPARE(a->text(QAccessible::Name), u"Уведомления"_s);
        QCOMPARE(a->text(QAccessible::Description), u"О новых записях"_s);
        QCOMPARE(a->state().checked, value);
        QCOMPARE(a->state().disabled, !withCallback);
        QCOMPARE(a->childCount(), 0); // row and switch are one element
        // Unlike the stepper and the star picker, the toggle gives no haptic click.
        QCOMPARE(m_haptics.given.size(), 0);
    }

    // The thumb slides to the new value and settles there; off and on colours differ.
    void toggleRowSlides()
    {
        DSToggleRow row(u"Уведомления"_s, false, [](bool) {});
        row.resize(360, 56);
        row.show();
        QCOMPARE(row.switchPosition(), 0.0);
        // Read before the change, to compare with the colour once the row is on.
        const QColor offTrack = row.trackColor();
        row.setValue(true);
        // No events are processed between setValue() and this line, so the slide has not finished
        // yet. A jump straight to 1 would fail here.
        QVERIFY(row.switchPosition() < 1.0);
        // Processes events while it waits, which lets the animation run, and goes on as soon as
        // the position is 1. The colours below are read after that, with the thumb at rest.
        QTRY_COMPARE(row.switchPosition(), 1.0);
        QCOMPARE(row.trackColor(), DS::palette().accentStrong);
        QCOMPARE(row.thumbColor(), QColor(Qt::white));
        QVERIFY(offTrack != row.trackColor());
    }

    // The row and the box both ask for the new value.
    void checkRow()
    {
        QList<bool> got;
        DSCheckRow row(u"Согласен с условиями"_s, false, [&](bool v) { got << v; });
        row.resize(360, row.heightForWidth(360));
        row.show();
        QTest::mouseClick(&row, Qt::LeftButton, {}, row.boxRect().center().toPoint());
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(row.width() - 20, row.height() / 2));
        // Both presses ask for true, since the row stays unchecked until setValue(true) is called.
        QCOMPARE(got, (QList<bool>{true, true}));
        row.setValue(true);
        QTest::mouseClick(&row, Qt::LeftButton, {}, row.boxRect().center().toPoint());
        QCOMPARE(got.last(), false);
        QAccessibleInterface* a = acc(&row);
        QCOMPARE(a->role(), QAccessible::CheckBox);
        QVERIFY(a->state().checked);
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The fourth call: two presses while unchecked, one while checked, and the toggle action
        // of the screen reader.
        QCOMPARE(got.size(), 4);
        // Taking the callback away on a live row must disable it: the press adds nothing to the
        // four, and the interface fetched earlier reports the new state.
        row.setOnChanged({});
        QTest::mouseClick(&row, Qt::LeftButton, {}, row.boxRect().center().toPoint());
        QCOMPARE(got.size(), 4);
        QVERIFY(a->state().disabled);
    }

    // The list opens by mouse or keyboard; choosing reports the value and the field shows what the
    // caller then sets.
    void pickerByMouseAndKeyboard()
    {
        QList<int> got;
        using Picker = DSPickerField<int>;
        // No value is chosen at first, so the label stands in as the hint. The entries pair a
        // value with its text, and the callback reports the value, not the index.
        Picker picker(u"Город"_s, std::nullopt,
                      {{1, u"Бишкек"_s}, {2, u"Ош"_s}, {3, u"Каракол"_s}}, [&](const int& v) { got << v; });
        picker.resize(320, picker.sizeHint().height());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.showsHint());
        QCOMPARE(picker.shownText(), u"Город"_s); // the label is the hint

        QTest::mouseClick(picker.display(), Qt::LeftButton);
        QVERIFY(picker.isPopupOpen());
        DSPickerPopup* popup = picker.popup();
        QCOMPARE(popup->options().size(), 3);
        // The options follow the order of the entries: index 1 is Ош, whose value is 2.
        QTest::mouseClick(popup->options().at(1), Qt::LeftButton);
        QCOMPARE(got, QList<int>{2});
        // Waits, because the popup need not be gone the moment an option is chosen.
        QTRY_VERIFY(!picker.isPopupOpen());
        QVERIFY(picker.showsHint()); // not set by the caller yet
        picker.setValue(2);
        QCOMPARE(picker.shownText(), u"Ош"_s);
        QCOMPARE(acc(picker.display())->text(QAccessible::Value), u"Ош"_s);

        // Keyboard: open, the current entry has the focus, move down, choose.
        picker.display()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker.display(), Qt::Key_Space);
        QVERIFY(picker.isPopupOpen());
        // Asked for again after this opening instead of reusing the pointer from the first one.
        popup = picker.popup();
        // The value is 2, the second entry, so the focus starts at index 1.
        QCOMPARE(popup->focusedIndex(), 1);
        // The focus is inside the popup now, so the keys go to the option that has it and no
        // longer to the field.
        QTest::keyClick(popup->options().at(1), Qt::Key_Down);
        QCOMPARE(popup->focusedIndex(), 2);
        QTest::keyClick(popup->options().at(2), Qt::Key_Down); // stays at the last
        QCOMPARE(popup->focusedIndex(), 2);
        QTest::keyClick(popup->options().at(2), Qt::Key_Return);
        // Index 2 has the value 3. The picker itself still holds 2, as the test doesn't set the
        // new choice.
        QCOMPARE(got, (QList<int>{2, 3}));
        QTRY_VERIFY(!picker.isPopupOpen());

        // Esc closes without choosing.
        QTest::keyClick(picker.display(), Qt::Key_Down);
        QVERIFY(picker.isPopupOpen());
        QTest::keyClick(picker.popup(), Qt::Key_Escape);
        QTRY_VERIFY(!picker.isPopupOpen());
        QCOMPARE(got.size(), 2);

        // A value no entry has shows the hint.
        picker.setValue(9);
        QVERIFY(picker.showsHint());
    }

    // With the callback left out, the field still shows the text of its value, but neither the
    // mouse nor Space opens the list and the screen reader hears of a disabled combo box. The
    // QString values also show that entries are matched by value, whatever its type.
    void pickerWithoutCallbackIsDisabled()
    {
        DSPickerField<QString> picker(u"Филиал"_s, u"a"_s, {{u"a"_s, u"Центр"_s}});
        picker.resize(320, picker.sizeHint().height());
        picker.show();
        QCOMPARE(picker.shownText(), u"Центр"_s);
        QTest::mouseClick(picker.display(), Qt::LeftButton);
        QTest::keyClick(picker.display(), Qt::Key_Space);
        QVERIFY(!picker.isPopupOpen());
        QVERIFY(!picker.input()->isEnabled());
        QAccessibleInterface* a = acc(picker.display());
        QCOMPARE(a->role(), QAccessible::ComboBox);
        QCOMPARE(a->text(QAccessible::Name), u"Филиал"_s);
        QVERIFY(a->state().disabled);
    }

    // For the keyboard a chip row is one stop (the selected chip first, then the chip last
    // focused); the arrows, Home and End move along it; the ends it runs on past fade out. A row
    // of day chips holds the same way.
    void chipRowIsOneStop_data()
    {
        QTest::addColumn<bool>("days");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("focused"); // -1: a control outside the row
        // The ends the row should run on past afterwards, as Qt::Edge flags; -1 leaves them
        // unchecked.
        QTest::addColumn<int>("edges");
        using K = QList<int>;
        const int at3 = int(Qt::RightEdge);
        QTest::addRow("tab comes to the selected chip") << false << K{Qt::Key_Tab} << 3 << -1;
        QTest::addRow("right moves on") << false << K{Qt::Key_Tab, Qt::Key_Right} << 4 << -1;
        QTest::addRow("left moves back") << false << K{Qt::Key_Tab, Qt::Key_Left, Qt::Key_Left} << 1 << -1;
        // Home goes to chip 0, and Left from there stays on it instead of wrapping to the last
        // chip.
        QTest::addRow("home stops at the first") << false << K{Qt::Key_Tab, Qt::Key_Home, Qt::Key_Left} << 0 << at3;
        QTest::addRow("end shows the last") << false << K{Qt::Key_Tab, Qt::Key_End} << 11 << int(Qt::LeftEdge);
        QTest::addRow("tab leaves the row") << false << K{Qt::Key_Tab, Qt::Key_Right, Qt::Key_Tab} << -1 << -1;
        // The Right moves from 3 to 4 before Tab leaves, so coming back must land on 4 and not on
        // the selected 3.
        QTest::addRow("shift+tab comes back to the last chip") << false
            << K{Qt::Key_Tab, Qt::Key_Right, Qt::Key_Tab, Qt::Key_Backtab} << 4 << -1;
        QTest::addRow("days: tab comes to the selected day") << true << K{Qt::Key_Tab} << 3 << -1;
        QTest::addRow("days: right moves on") << true << K{Qt::Key_Tab, Qt::Key_Right} << 4 << -1;
        QTest::addRow("days: shift+tab comes back to the last day")
            << true << K{Qt::Key_Tab, Qt::Key_Right, Qt::Key_Tab, Qt::Key_Backtab} << 4 << -1;
    }
    void chipRowIsOneStop()
    {
        QFETCH(bool, days);
        QFETCH(QList<int>, keys);
        QFETCH(int, focused);
        QFETCH(int, edges);
        Between around;
        QList<QWidget*> chips;
        // The selected chip, 3, has neighbours on both sides, so Left and Right can both move from
        // it. The days run from 5 to 16 March.
        for (int i = 0; i < 12; ++i) {
            if (days)
                chips << new DSDayChip(QDateTime(QDate(2025, 3, 5 + i), QTime(0, 0)), u"Ср"_s, u"%1 марта"_s.arg(5 + i),
                                       i == 3, [] {});
            else
                chips << new DSChip(u"Категория %1"_s.arg(i), i == 3, [] {});
        }
        auto* row = new DSChipRow(chips);
        QVERIFY(around.show(row, QSize(300, 200)));
        // Checked before any key: the row stands at its start, so just the right end runs on.
        QCOMPARE(row->overflowEdges(), Qt::Edges(Qt::RightEdge));
        QWidget* now = around.press(keys);
        QVERIFY(around.focusIs(now, focused < 0 ? nullptr : chips.at(focused)));
        // mapTo() needs the viewport to be an ancestor of the widget, so this is skipped when the
        // focus has left the row. Otherwise the whole chip must be in view, not just a part of it.
        if (focused >= 0) {
            const QRect shown(now->mapTo(row->viewport(), QPoint(0, 0)), now->size());
            QVERIFY(row->viewport()->rect().contains(shown));
        }
        if (edges >= 0)
            QCOMPARE(row->overflowEdges(), Qt::Edges(edges));
    }

    // A grid of time chips is one stop too (the selected chip, else the one last focused, else the
    // first); Left and Right step along it across its rows, Up and Down go to the nearest chip of the
    // row above or below, and Up past the top row leaves the focus where it is.
    void chipGridIsOneStop_data()
    {
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("focused"); // -1: the control after the grid
        using K = QList<int>;
        // Four chips a row: 0-3, 4-7, 8-9.
        QTest::addRow("tab comes to the selected time") << 5 << K{Qt::Key_Tab} << 5;
        QTest::addRow("without one, to the first") << -1 << K{Qt::Key_Tab} << 0;
        QTest::addRow("down to the row below") << 5 << K{Qt::Key_Tab, Qt::Key_Down} << 9;
        // Chip 7 is in the fourth column, but the last row has just 8 and 9 in the first two, so 9
        // is the nearest.
        QTest::addRow("down to the nearest of a short row") << 7 << K{Qt::Key_Tab, Qt::Key_Down} << 9;
        QTest::addRow("up to the row above") << 5 << K{Qt::Key_Tab, Qt::Key_Up} << 1;
        // The first Up goes from 5 to 1 in the top row; the second finds no row above.
        QTest::addRow("up past the top stays") << 5 << K{Qt::Key_Tab, Qt::Key_Up, Qt::Key_Up} << 1;
        // From 6 to 7, the end of its row, then to 8, the first of the next.
        QTest::addRow("right goes on into the next row") << 6 << K{Qt::Key_Tab, Qt::Key_Right, Qt::Key_Right} << 8;
        QTest::addRow("left goes back into the row above") << 4 << K{Qt::Key_Tab, Qt::Key_Left} << 3;
        QTest::addRow("home and end") << 5 << K{Qt::Key_Tab, Qt::Key_End} << 9;
        QTest::addRow("tab leaves the grid") << 5 << K{Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab} << -1;
        // With none selected, Tab reaches 0 and Right moves to 1, so Shift+Tab must return to 1
        // and not to the first chip.
        QTest::addRow("shift+tab comes back to the last focused")
            << -1 << K{Qt::Key_Tab, Qt::Key_Right, Qt::Key_Tab, Qt::Key_Backtab} << 1;
    }
    void chipGridIsOneStop()
    {
        QFETCH(int, selected);
        QFETCH(QList<int>, keys);
        QFETCH(int, focused);
        Between around;
        QList<QWidget*> chips;
        for (int i = 0; i < 10; ++i) {
            auto* chip = new DSTimeChip(u"%1:00"_s.arg(9 + i), i == selected, [] {});
            // A fixed width makes the number of chips per row certain, whatever the font.
            chip->setFixedWidth(78);
            chips << chip;
        }
        auto* grid = new DSChipGrid(8);
        grid->setWidgets(chips);
        // 336 px: four chips of 78 with three gaps of 8. A fifth would need 422, so the rows are
        // 0-3, 4-7 and 8-9.
        grid->setFixedWidth(4 * 78 + 3 * 8);
        QVERIFY(around.show(grid, QSize(400, 300)));
        // Confirms the rows that the table above takes for granted: 4 and 7 share one, and 8 is
        // below them.
        QCOMPARE(chips.at(4)->y(), chips.at(7)->y());
        QVERIFY(chips.at(8)->y() > chips.at(7)->y());
        QVERIFY(around.focusIs(around.press(keys), focused < 0 ? nullptr : chips.at(focused)));
    }

    // A vertical wheel over the row scrolls the page behind; Shift+wheel or a sideways wheel moves
    // the row, and at an end the page takes it.
    void chipRowWheel_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("fromEnd");
        QTest::addColumn<bool>("moves");
        QTest::addRow("a vertical wheel: the page") << QPoint(0, -120) << false << false << false;
        // Starts from the end, where an upward turn would have room to move the row if the row
        // took it.
        QTest::addRow("a vertical wheel up: the page") << QPoint(0, 120) << false << true << false;
        QTest::addRow("Shift+wheel: the row") << QPoint(0, -120) << true << false << true;
        QTest::addRow("Shift+wheel back: the row") << QPoint(0, 120) << true << true << true;
        QTest::addRow("a sideways wheel: the row") << QPoint(-120, 0) << false << false << true;
        // The row is already at its start and can't move that way, so it must leave the event
        // unaccepted for the page.
        QTest::addRow("a sideways wheel at the start: the page") << QPoint(120, 0) << false << false << false;
        QTest::addRow("a sideways wheel back: the row") << QPoint(120, 0) << false << true << true;
    }
    void chipRowWheel()
    {
        QFETCH(QPoint, angle);
        QFETCH(bool, shift);
        QFETCH(bool, fromEnd);
        QFETCH(bool, moves);
        ChipRowOfTwelve f;
        DSChipRow& row = f.row;
        QVERIFY(row.maxScrollOffset() > 0);
        const int start = fromEnd ? row.maxScrollOffset() : 0;
        row.horizontalScrollBar()->setValue(start);
        // The same flag is checked twice: the row accepts the turn exactly when it moves. Taking
        // it without moving would keep the page from scrolling.
        QCOMPARE(wheel(row.viewport(), angle, shift ? Qt::ShiftModifier : Qt::NoModifier), moves);
        QCOMPARE(row.scrollOffset() != start, moves);
    }

    // Covers the offset itself: layout without gaps, growing and limited scrolling, focus on a
    // hidden chip, and new children.
    void chipRowScrolls()
    {
        ChipRowOfTwelve f;
        QList<QWidget*>& chips = f.chips;
        DSChipRow& row = f.row;
        QVERIFY(row.maxScrollOffset() > 0);
        QCOMPARE(row.height(), chips.first()->sizeHint().height());
        QCOMPARE(chips.at(1)->x(), chips.at(0)->width()); // no gaps of its own

        wheel(row.viewport(), QPoint(0, -120), Qt::ShiftModifier); // toward the end
        const int moved = row.scrollOffset();
        QVERIFY(moved > 0);
        // Two notches sideways without Shift, going on from where the first turn stopped.
        wheel(row.viewport(), QPoint(-240, 0));
        QVERIFY(row.scrollOffset() > moved);
        // Far more than the row is long, so the offset must stop at 0.
        wheel(row.viewport(), QPoint(100000, 0));
        QCOMPARE(row.scrollOffset(), 0);

        // Keyboard focus on a chip out of sight brings it into view.
        row.activateWindow();
        // Focus takes effect in an active window only, so the scroll it causes can't be tested
        // before this.
        QVERIFY(QTest::qWaitForWindowActive(&row));
        chips.last()->setFocus(Qt::TabFocusReason);
        QCOMPARE(row.scrollOffset(), row.maxScrollOffset());

        // One chip fits in the row, so nothing is left to scroll. The chips list still names the
        // old children and isn't used after this.
        row.setChildren({new DSChip(u"Один"_s, false, [] {})});
        QCOMPARE(row.childViews().size(), 1);
        QCOMPARE(row.maxScrollOffset(), 0);
    }

    // A row given many chips at once, in batches or while hidden is laid out as one that got
    // them one at a time, each laid out before the next: same places, same order for the keys.
    void chipRowBuiltAtOnceMatchesOneBuiltSlowly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("all at once") << u"once"_s;
        QTest::addRow("in batches while shown") << u"batches"_s;
        QTest::addRow("in batches before it is shown") << u"hidden"_s;
    }
    void chipRowBuiltAtOnceMatchesOneBuiltSlowly()
    {
        QFETCH(QString, how);
        constexpr int n = 60;
        // Called twice to make equal but separate children, as a widget can have just one parent.
        const auto make = [](QList<QWidget*>& out) {
            for (int i = 0; i < n; ++i) {
                // A gap goes before every chip but the first, so chips have the even indexes: 60
                // chips and 59 gaps make 119 children, with chip i at 2 * i.
                if (i > 0) {
                    auto* gap = new QWidget;
                    gap->setFixedWidth(8);
                    out.append(gap);
                }
                out.append(new DSChip(u"Категория %1"_s.arg(i), i == 7, [] {}));
            }
        };
        QWidget window;
        auto* col = new QVBoxLayout(&window);
        auto* slow = new DSChipRow;
        auto* fast = new DSChipRow;
        col->addWidget(slow);
        col->addWidget(fast);
        window.resize(320, 200);
        QList<QWidget*> slowChildren;
        QList<QWidget*> fastChildren;
        make(slowChildren);
        make(fastChildren);
        // Splits the 119 children into 47, 47 and 25; mid() cuts the last batch short by itself.
        // The second batch starts with a gap and the third with a chip, so both kinds of border
        // are tried.
        const auto batches = [&] {
            for (qsizetype from = 0; from < fastChildren.size(); from += 47)
                fast->addChildren(fastChildren.mid(from, 47));
        };
        // Has to come before show(), since this case is about children added to a row that isn't
        // visible yet.
        if (how == u"hidden"_s)
            batches();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        for (QWidget* c : std::as_const(slowChildren)) {
            slow->addChild(c);
            // Lets the row lay this child out before the next is added, which makes it the slow
            // reference for the comparison.
            QCoreApplication::processEvents();
        }
        if (how == u"once"_s)
            fast->setChildren(fastChildren);
        else if (how == u"batches"_s)
            batches();
        // Lets any layout still waiting run, so both rows are settled before they are compared.
        QCoreApplication::processEvents();

        QCOMPARE(fast->childViews(), fastChildren);
        QCOMPARE(fast->sizeHint(), slow->sizeHint());
        QCOMPARE(fast->maxScrollOffset(), slow->maxScrollOffset());
        for (qsizetype i = 0; i < fastChildren.size(); ++i) {
            QCOMPARE(fastChildren.at(i)->geometry(), slowChildren.at(i)->geometry());
            // In Qt a child added to a parent already on screen stays hidden until it is shown, so
            // equal geometry alone would not prove that the chips can be seen.
            QVERIFY(fastChildren.at(i)->isVisible());
        }
        // The keys walk the chips in the order given; the one reached is in view.
        const auto chipAt = [&](int i) { return fastChildren.at(2 * i); };
        chipAt(0)->setFocus(Qt::TabFocusReason);
        // The row is in an active window, but the focus may still take a moment to arrive, and the
        // key loop starts from it.
        QTRY_COMPARE(QApplication::focusWidget(), chipAt(0));
        for (int i = 1; i <= 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), chipAt(i));
        }
        // End jumps from chip 3 to chip 59, the child at index 118.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QWidget* last = QApplication::focusWidget();
        QCOMPARE(last, chipAt(n - 1));
        QCOMPARE(fast->scrollOffset(), fast->maxScrollOffset());
        QVERIFY(fast->viewport()->rect().contains(QRect(last->mapTo(fast->viewport(), QPoint()), last->size())));
        // The row is still one stop, at the chip last focused.
        QCOMPARE(fast->tabStops(fastChildren), QList<QWidget*>{last});
    }

    // Day and time chips give a selection click and call back, muted days included.
    void chipsClickAndTap_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("day") << u"day"_s;
        QTest::addRow("muted day") << u"muted"_s;
        QTest::addRow("time") << u"time"_s;
    }
    void chipsClickAndTap()
    {
        QFETCH(QString, kind);
        int taps = 0;
        // Held as the common base, so the press and the accessibility checks are written once for
        // both kinds.
        std::unique_ptr<DSPressable> chip;
        if (kind == u"time"_s) {
            chip = std::make_unique<DSTimeChip>(u"10:30"_s, false, [&] { ++taps; });
        } else {
            // Kept under its own type first, because muting, the semantic value and the day text
            // belong to the day chip; then it is moved into the base pointer.
            auto day = std::make_unique<DSDayChip>(QDateTime(QDate(2025, 3, 5), QTime(0, 0)), u"Ср"_s,
                                                   u"5 марта"_s, false, [&] { ++taps; });
            day->setMuted(kind == u"muted"_s);
            day->setSemanticValue(u"3 свободных"_s);
            QCOMPARE(day->dayText(), u"5"_s);
            chip = std::move(day);
        }
        // The chip has no layout around it, so it takes its hinted size here, and the size checks
        // below test that hint.
        chip->resize(chip->sizeHint());
        chip->show();
        QTest::mouseClick(chip.get(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(m_haptics.given, QList<RecordingHaptics::Kind>{RecordingHaptics::selection});
        QAccessibleInterface* a = acc(chip.get());
        QCOMPARE(a->role(), QAccessible::Button);
        QVERIFY(!a->state().selected);
        if (kind == u"time"_s) {
            QCOMPARE(chip->size(), QSize(78, 48));
            QCOMPARE(a->text(QAccessible::Name), u"10:30"_s);
            // The cast is valid because the same kind chose the type when the chip was made.
            static_cast<DSTimeChip*>(chip.get())->setSelected(true);
        } else {
            QCOMPARE(chip->width(), 52);
            QCOMPARE(a->text(QAccessible::Name), u"5 марта"_s);
            QCOMPARE(a->text(QAccessible::Value), u"3 свободных"_s);
            QCOMPARE(a->childCount(), 0);
            static_cast<DSDayChip*>(chip.get())->setSelected(true);
        }
        // The interface was fetched while the chip was not selected, so its state must be read
        // afresh.
        QVERIFY(a->state().selected);
    }

    // A day chip's fill fades to the new one; the colours follow selection and muting.
    void dayChipColours()
    {
        DSDayChip day(QDateTime(QDate(2025, 3, 5), QTime(0, 0)), u"Ср"_s, u"5 марта"_s, false, [] {});
        const Palette& c = DS::palette();
        // The targets are the colours a fade ends on, so they can be compared at once, without
        // showing the chip or waiting.
        QCOMPARE(day.targetFill(), c.surface);
        QCOMPARE(day.dayColor(), c.ink);
        QCOMPARE(day.subLabelColor(), c.inkTertiary);
        day.setSubColor(DS::green());
        QCOMPARE(day.subLabelColor(), DS::green());
        day.setMuted(true);
        QCOMPARE(day.targetFill(), c.surfaceAlt);
        QCOMPARE(day.dayColor(), c.inkTertiary);
        // The chip is still muted and still has its green sub-label colour; selection wins over
        // both, with a white text and a border of zero alpha.
        day.setSelected(true);
        QCOMPARE(day.targetFill(), c.accentStrong);
        QCOMPARE(day.targetBorder().alpha(), 0);
        QCOMPARE(day.dayColor(), QColor(Qt::white));
        QCOMPARE(day.subLabelColor(), QColor(Qt::white));
    }

    // A tile reports its tap through the callback and, unlike the day and time chips, gives no
    // haptic click. Selecting it swaps the fill and the content colour and shows in the accessible
    // state.
    void selectTile()
    {
        int taps = 0;
        DSSelectTile tile(u"Салон красоты с очень длинным названием, которое не помещается"_s, u"storefront"_s,
                          false, [&] { ++taps; });
        // Even at a width of 400 the tile is at least 52 px high.
        QVERIFY(tile.heightForWidth(400) >= 52);
        QVERIFY(tile.heightForWidth(120) <= tile.heightForWidth(60)); // at most two lines
        tile.resize(160, tile.heightForWidth(160));
        tile.show();
        QTest::mouseClick(&tile, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(tile.iconColor(), DS::palette().accent);
        tile.setSelected(true);
        QCOMPARE(tile.fillColor(), DS::palette().accentStrong);
        QCOMPARE(tile.contentColor(), QColor(Qt::white));
        QVERIFY(acc(&tile)->state().selected);
        QCOMPARE(m_haptics.given.size(), 0);
    }

    // Typing "ab" calls back twice, first with "a" and then with "ab": the whole text so far and
    // not just the new letter. The hint text ends up as the placeholder of the inner line edit.
    void searchFieldReportsWholeText()
    {
        QStringList got;
        DSSearchField search(u"Поиск"_s, [&](const QString& t) { got << t; });
        search.show();
        QTest::keyClicks(search.lineEdit(), u"ab"_s);
        QCOMPARE(got, (QStringList{u"a"_s, u"ab"_s}));
        QCOMPARE(search.text(), u"ab"_s);
        QCOMPARE(search.lineEdit()->placeholderText(), u"Поиск"_s);
        QCOMPARE(search.lineEdit()->inputMethodHints(), Qt::ImhNone);
    }

private:
    // A member and not a local, because the kit keeps reporting to it from one test to the next.
    RecordingHaptics m_haptics;
};

// Makes the application object and runs the slots of the class. The class is declared in a source
// file, so the moc output has to be included after it for Q_OBJECT to link.
QTEST_MAIN(TestDsChoice)
#include "test_ds_choice.moc"
