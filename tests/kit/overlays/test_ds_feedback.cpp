/*
 * Drives the toast and confirm-sheet overlays through real widgets and checks what they show,
 * return, announce and focus. The toast tests call showToast and then read the current and pending
 * bars from the frame's host. The sheet tests start a coroutine, find its sheet among the frame's
 * children, act on it like a user and wait for the task's outcome. Results, removals and slide
 * animations need the event loop, hence the QTRY macros; checks without one demand that the effect
 * is already there when the call returns. One haptics recorder serves the whole run and is reset,
 * with the kit's state, before each test.
 */
#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_accessible.h"
#include "kit/ds_pressable.h"
#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "support/ui_test_util.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A frame with a message-bar host, like the application frame.
std::unique_ptr<QWidget> makeFrame(bool withHost = true)
{
    // The caller owns the frame, and the host, the sheets and the controls parented to it go with
    // it, at the end of the test or at an earlier reset().
    auto frame = std::make_unique<QWidget>();
    frame->resize(420, 760);
    if (withHost)
        ToastHost::install(frame.get());
    frame->show();
    return frame;
}

// Searches the whole tree below the frame and gives null once the sheet is deleted; a sheet that
// is still sliding out is found too. It can be called right after showConfirmSheet, because a
// QCoro task runs at once up to its first suspension, by which time the sheet exists.
BottomSheet* openSheet(QWidget* frame) { return frame->findChild<BottomSheet*>(); }

// The labels come in the order of the object tree, not by position on the screen, so comparing the
// whole list checks the order of the buttons as well as their number.
QStringList buttonLabels(BottomSheet* sheet)
{
    QStringList out;
    for (auto* b : sheet->findChildren<DSButton*>())
        out << b->label();
    return out;
}

// Matches the whole label exactly: "Delete" does not find "Delete?". The result is null when
// nothing matches and most callers use it directly, so the label has to be in the language that is
// set when the sheet opens.
DSButton* button(BottomSheet* sheet, const QString& label)
{
    for (auto* b : sheet->findChildren<DSButton*>())
        if (b->label() == label)
            return b;
    return nullptr;
}

// Completion of a task, observed without blocking.
template <class T>
struct Outcome {
    // Needed beside the value, because a fresh Outcome already holds what a dismissed sheet gives:
    // false for bool, nullopt for an optional.
    bool done = false;
    T value{};
};

// The callback shares ownership of the outcome, so it can still write there however late the task
// ends, and the test can still read it after the sheet or the window has gone. T cannot be void,
// since the callback takes and stores a value.
template <class T>
std::shared_ptr<Outcome<T>> watch(QCoro::Task<T>&& task)
{
    auto out = std::make_shared<Outcome<T>>();
    task.then([out](T v) {
        out->value = std::move(v);
        // Set last, so whoever sees done also finds the value in place.
        out->done = true;
    });
    return out;
}

// Filled by record, which has no state of its own. The object pointers are only compared, never
// followed, so an entry may outlive its object; a test clears the list before it starts to listen.
QList<std::pair<QObject*, QAccessible::Event>> heard;
void record(QAccessibleEvent* e) { heard.append({e->object(), e->type()}); }

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row.
class TestDsFeedback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The kit gets a pointer to the recorder, so the recorder is a member that lives as long as
    // the whole run.
    void initTestCase() { setUpKit(&m_haptics); }
    // Runs before each test and each data row. Tests here change the language, the theme and the
    // recorded haptics without putting them back, while others count on Russian labels and an
    // empty haptics list.
    void init() { resetKit(m_haptics); }

    void toastHapticByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<RecordingHaptics::Kind>>("haptics");
        QTest::addRow("success") << int(ToastKind::success) << QList<RecordingHaptics::Kind>{RecordingHaptics::light};
        QTest::addRow("error") << int(ToastKind::error) << QList<RecordingHaptics::Kind>{RecordingHaptics::heavy};
        QTest::addRow("info") << int(ToastKind::info) << QList<RecordingHaptics::Kind>{};
    }
    void toastHapticByKind()
    {
        QFETCH(int, kind);
        QFETCH(QList<RecordingHaptics::Kind>, haptics);
        auto frame = makeFrame();
        showToast(frame.get(), QStringLiteral(u"Готово"), ToastKind(kind));
        // The whole list is compared, so a second haptic would fail as surely as a wrong one, and
        // the info row demands none at all.
        QCOMPARE(m_haptics.given, haptics);
        // Read without waiting: with nothing on screen, a toast becomes the current one within the
        // showToast call.
        ToastBar* bar = ToastHost::of(frame.get())->current();
        QVERIFY(bar);
        QCOMPARE(bar->message(), QStringLiteral(u"Готово"));
        QCOMPARE(bar->kind(), ToastKind(kind));
    }

    void toastDefaultsToSuccess()
    {
        auto frame = makeFrame();
        showToast(frame.get(), QStringLiteral("ok"));
        QCOMPARE(ToastHost::of(frame.get())->current()->kind(), ToastKind::success);
        QCOMPARE(m_haptics.given, QList<RecordingHaptics::Kind>{RecordingHaptics::light});
    }

    void toastWithoutHostDoesNothing()
    {
        auto frame = makeFrame(false);
        auto* child = new QWidget(frame.get());
        // An error toast would give a heavy haptic if it were shown, so the empty record below
        // proves that the haptic is dropped along with the bar.
        showToast(child, QStringLiteral("lost"), ToastKind::error);
        QVERIFY(!ToastHost::of(child));
        QVERIFY(frame->findChildren<ToastBar*>().isEmpty());
        QVERIFY(m_haptics.given.isEmpty());
    }

    // A context deep inside the frame finds the frame's host, and the bar floats 16 px from the
    // sides and 96 px above the bottom.
    void toastFindsTheNearestHost()
    {
        auto frame = makeFrame();
        // Two levels below the frame, so the host cannot be found by looking at the direct parent
        // alone.
        auto* inner = new QWidget(new QWidget(frame.get()));
        showToast(inner, QStringLiteral("hello"));
        ToastBar* bar = ToastHost::of(inner)->current();
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), frame.get());
        QCOMPARE(bar->geometry().left(), 16);
        QCOMPARE(bar->geometry().width(), frame->width() - 32);
        // QRect::bottom() is the last row inside the bar, hence the extra 1: in a frame 760 high
        // the bar ends on row 663, and 760 - 663 - 1 = 96.
        QCOMPARE(frame->height() - bar->geometry().bottom() - 1, 96);
    }

    // The second toast replaces the first at once and then has its own full lifetime.
    void toastReplacesTheOneOnScreen()
    {
        auto frame = makeFrame();
        ToastHost* host = ToastHost::of(frame.get());
        showToast(frame.get(), QStringLiteral("first"));
        // The bar is deleted once it has left; the QPointer then turns null, which is what the
        // wait below looks for.
        QPointer<ToastBar> first = host->current();
        QTRY_VERIFY(first->isVisible());
        showToast(frame.get(), QStringLiteral("second"), ToastKind::info);
        // The hand-over has two steps: the first bar starts to leave at once while the second
        // waits as pending, and only when the first is gone does the second become current.
        QVERIFY(first->isLeaving());
        QCOMPARE(host->pending()->message(), QStringLiteral("second"));
        QTRY_VERIFY(!first);
        QCOMPARE(host->current()->message(), QStringLiteral("second"));
        QVERIFY(host->current()->isVisible());
        // The timer has to be running with the full 3000 ms by now, so the time spent waiting for
        // the first bar does not shorten the second one's life.
        QVERIFY(host->current()->lifeTimer()->isActive());
        QCOMPARE(host->current()->lifeTimer()->interval(), 3000);
        QVERIFY(!host->pending());
    }

    void toastsAskedInQuickSuccessionKeepOnlyTheLast()
    {
        auto frame = makeFrame();
        ToastHost* host = ToastHost::of(frame.get());
        showToast(frame.get(), QStringLiteral("1"));
        // No events run between these calls, so "2" is still waiting when "3" arrives. It is
        // replaced, not queued: only one toast can be pending.
        showToast(frame.get(), QStringLiteral("2"));
        showToast(frame.get(), QStringLiteral("3"));
        // current() is used on each try without a null check, so this also relies on the host
        // having a bar throughout the change.
        QTRY_COMPARE(host->current()->message(), QStringLiteral("3"));
        // The message may be right while an older bar is still on its way out; the count falls to
        // 1 when that one is deleted.
        QTRY_COMPARE(frame->findChildren<ToastBar*>().size(), 1);
    }

    void toastLeavesByItself()
    {
        auto frame = makeFrame();
        showToast(frame.get(), QStringLiteral("bye"));
        QPointer<ToastBar> bar = ToastHost::of(frame.get())->current();
        bar->lifeTimer()->setInterval(10); // the 3 s lifetime, shortened
        bar->lifeTimer()->start();
        QTRY_VERIFY(!bar);
        // The host has to let go of the deleted bar, or the next toast would try to replace one
        // that no longer exists.
        QVERIFY(!ToastHost::of(frame.get())->current());
    }

    // The bar is drawn in ink, so its icon takes the other theme's status colour.
    void toastIconTakesTheOtherThemesColour_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("color");
        // The flag given to the colour function is the reverse of the row's dark: the light theme
        // (false) expects green(true), the dark theme green(false).
        QTest::addRow("light success") << false << int(ToastKind::success) << DS::green(true);
        QTest::addRow("dark success") << true << int(ToastKind::success) << DS::green(false);
        QTest::addRow("light error") << false << int(ToastKind::error) << DS::red(true);
        QTest::addRow("dark info") << true << int(ToastKind::info) << DS::blue(false);
    }
    void toastIconTakesTheOtherThemesColour()
    {
        QFETCH(bool, dark);
        QFETCH(int, kind);
        QFETCH(QColor, color);
        DS::applyTheme(dark);
        QWidget frame;
        // Built without a host, since only its colour matters. The bar is declared after its
        // parent and so destroyed first, which takes it out of the frame's children before the
        // frame would delete them.
        ToastBar bar(QStringLiteral("x"), ToastKind(kind), &frame);
        QCOMPARE(bar.iconColor(), color);
    }

    void sheetReturnsTheChosenValue()
    {
        auto frame = makeFrame();
        // Each choice is a label, a value and whether it is destructive. "Отменить" with the value
        // "cancel" is an ordinary choice here; the sheet's own dismissing button is the separate
        // "Отмена", which it adds after the choices.
        QList<ConfirmChoice<QString>> choices{{QStringLiteral(u"Перенести"), QStringLiteral("move"), false},
                                              {QStringLiteral(u"Отменить"), QStringLiteral("cancel"), true}};
        auto result = watch(showConfirmSheet<QString>(frame.get(), choices, QStringLiteral(u"Запись"),
                                                      QStringLiteral(u"Что сделать?")));
        BottomSheet* sheet = openSheet(frame.get());
        QVERIFY(sheet);
        QCOMPARE(buttonLabels(sheet),
                 (QStringList{QStringLiteral(u"Перенести"), QStringLiteral(u"Отменить"), QStringLiteral(u"Отмена")}));
        QVERIFY(button(sheet, QStringLiteral(u"Отменить"))->isDestructive());
        QVERIFY(!button(sheet, QStringLiteral(u"Перенести"))->isDestructive());
        QVERIFY(button(sheet, QStringLiteral(u"Отмена"))->isSecondary());
        // Opening the sheet must not finish the task; only the activation below may.
        QVERIFY(!result->done);
        button(sheet, QStringLiteral(u"Отменить"))->activate();
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, std::optional<QString>(QStringLiteral("cancel")));
        // The result can arrive while the sheet is still sliding out, so its removal is waited for
        // separately.
        QTRY_VERIFY(!openSheet(frame.get())); // the sheet leaves
    }

    void sheetCancelGivesNothing()
    {
        // Set before the sheet opens, so that its own button reads "Cancel".
        isRussian = false;
        auto frame = makeFrame();
        QList<ConfirmChoice<int>> choices{{QStringLiteral("One"), 1, false}};
        auto result = watch(showConfirmSheet<int>(frame.get(), choices, QStringLiteral("Pick")));
        button(openSheet(frame.get()), QStringLiteral("Cancel"))->activate();
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, std::nullopt);
    }

    // The sheet's first control takes the focus as it opens (its title a heading, announced); Tab
    // goes round the sheet's controls; however it closes, the focus goes back to the control that
    // opened it with its ring, or, that control gone, to the nearest named control around where it
    // was (the rest of its row), not the window's first.
    void sheetTakesAndGivesBackTheFocus_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("openerGone");
        QTest::addRow("a choice") << u"choice"_s << false;
        QTest::addRow("cancel") << u"cancel"_s << false;
        QTest::addRow("Esc") << u"esc"_s << false;
        QTest::addRow("the scrim") << u"scrim"_s << false;
        // Closes by Esc like the earlier row, so the deleted opener is the only difference between
        // the two.
        QTest::addRow("the opener gone meanwhile") << u"esc"_s << true;
    }
    void sheetTakesAndGivesBackTheFocus()
    {
        QFETCH(QString, close);
        QFETCH(bool, openerGone);
        auto frame = makeFrame();
        // The first control of the window, and the wrong answer when the opener is gone: a
        // fallback that simply took the first control would land here.
        auto* other = new DSPressable(frame.get());
        other->setAccessibleName(u"Other"_s);
        other->setOnTap([] {});
        other->setGeometry(0, 0, 100, 40);
        // The opener and its neighbour share a parent of their own, so the nearest control and the
        // window's first control are different widgets and the test can tell which one was picked.
        auto* row = new QWidget(frame.get());
        row->setGeometry(0, 50, 220, 40);
        auto* opener = new DSPressable(row);
        opener->setAccessibleName(u"Opener"_s);
        opener->setOnTap([] {});
        opener->setGeometry(0, 0, 100, 40);
        auto* neighbour = new DSPressable(row);
        neighbour->setAccessibleName(u"Neighbour"_s);
        neighbour->setOnTap([] {});
        neighbour->setGeometry(110, 0, 100, 40);
        // The frame is already visible, and a child added to a visible parent stays hidden until
        // it is shown. Showing the row also shows the two controls inside it.
        other->show();
        row->show();
        // Without an active window no widget has the application's focus, and the focus checks
        // below could not pass.
        QApplication::setActiveWindow(frame.get());
        other->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(other->hasFocus());
        // Arriving by Tab rather than by setFocus gives the opener its ring, the state the sheet
        // has to restore later.
        QTest::keyClick(other, Qt::Key_Tab);
        QVERIFY(opener->showsFocusRing());
        heard.clear();
        setAccessibilityWatcher(record);
        QList<ConfirmChoice<int>> choices{{u"One"_s, 1, false}, {u"Two"_s, 2, false}};
        // The context is the opener itself, not the frame, so the sheet can know where the focus
        // has to return; it is still found from the frame.
        auto result = watch(showConfirmSheet<int>(opener, choices, u"Pick"_s));
        BottomSheet* sheet = openSheet(frame.get());
        // Stops listening before the next check, because a failed QVERIFY returns at once and
        // would leave the watcher installed for later tests.
        setAccessibilityWatcher(nullptr);
        QVERIFY(sheet);
        auto* first = qobject_cast<DSButton*>(QApplication::focusWidget());
        QVERIFY(first);
        QCOMPARE(first->label(), u"One"_s);
        QVERIFY(first->showsFocusRing());
        auto* title = sheet->findChild<DSText*>(u"sheetTitle"_s);
        QVERIFY(title);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(title);
        QCOMPARE(read->role(), QAccessible::Heading);
        QCOMPARE(read->text(QAccessible::Name), u"Pick"_s);
        // The Alert event on the title is what makes a screen reader speak it when the sheet
        // opens.
        QVERIFY(heard.contains(std::pair<QObject*, QAccessible::Event>(title, QAccessible::Alert)));
        // Three stops make one full round: from "One" to "Two", to "Отмена" and back to "One". The
        // controls of the page behind are never reached.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        // The opener dies while the sheet still has it as its context, so closing must not depend
        // on it being alive.
        if (openerGone)
            delete opener;
        // The choice and cancel rows press a button directly and Esc goes to the focused control.
        // The scrim row clicks near the sheet's top left corner, clear of the panel at the bottom.
        if (close == u"choice")
            button(sheet, u"Two"_s)->activate();
        else if (close == u"cancel")
            button(sheet, u"Отмена"_s)->activate();
        else if (close == u"esc")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        // Read without waiting: the focus has to be back as soon as the sheet starts to close, not
        // after it has slid out.
        QWidget* back = QApplication::focusWidget();
        QCOMPARE(back, openerGone ? static_cast<QWidget*>(neighbour) : static_cast<QWidget*>(opener));
        // The scrim row closes with the mouse, so the ring is not asked for there. The cast holds
        // because the line above has just matched the widget with one of the two pressables.
        if (close != u"scrim")
            QVERIFY(static_cast<DSPressable*>(back)->showsFocusRing());
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, close == u"choice" ? std::optional<int>(2) : std::nullopt);
    }

    // A confirmation with a destructive choice opens on the safe one, so Enter dismisses it; the
    // buttons keep their order and looks.
    void sheetFirstFocusIsSafe_data()
    {
        QTest::addColumn<QList<bool>>("destructive");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("enterTakes");
        QTest::addRow("plain choices") << QList<bool>{false, false} << u"A"_s << true;
        QTest::addRow("one destructive choice") << QList<bool>{true} << u"Отмена"_s << false;
        // The destructive choice is not the first one here, yet it still moves the focus to the
        // cancel button: one such choice anywhere is enough.
        QTest::addRow("destructive after a plain one") << QList<bool>{false, true} << u"Отмена"_s << false;
        QTest::addRow("a notice") << QList<bool>{} << u"Понятно"_s << false;
    }
    void sheetFirstFocusIsSafe()
    {
        QFETCH(QList<bool>, destructive);
        QFETCH(QString, focused);
        QFETCH(bool, enterTakes);
        auto frame = makeFrame();
        QApplication::setActiveWindow(frame.get());
        QList<ConfirmChoice<int>> choices;
        // Builds the labels from the index and uses the index as the value: 0 gives "A", 1 gives
        // "B". A result of 0 therefore means that Enter took the first choice.
        for (int i = 0; i < destructive.size(); ++i)
            choices.append({QString(QChar(u'A' + i)), i, destructive[i]});
        auto result = watch(showConfirmSheet<int>(frame.get(), choices, u"Sure?"_s));
        BottomSheet* sheet = openSheet(frame.get());
        QVERIFY(sheet);
        QStringList labels;
        for (const auto& c : choices)
            labels << c.label;
        labels << (choices.isEmpty() ? u"Понятно"_s : u"Отмена"_s);
        // The safe button gets only the focus; it stays last in the list, after the choices.
        QCOMPARE(buttonLabels(sheet), labels);
        for (const auto& c : choices)
            QCOMPARE(button(sheet, c.label)->isDestructive(), c.destructive);
        auto* now = qobject_cast<DSButton*>(QApplication::focusWidget());
        QVERIFY(now);
        QCOMPARE(now->label(), focused);
        // The key goes to whichever button has the focus, so the result shows what a user pressing
        // Enter straight away would get.
        QTest::keyClick(now, Qt::Key_Return);
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, enterTakes ? std::optional<int>(0) : std::nullopt);
    }

    // Over a page without a named control to go back to, a closing sheet gives the focus away and
    // does not take it back while it slides out.
    void aClosingSheetTakesNoFocusBack()
    {
        auto frame = makeFrame();
        QApplication::setActiveWindow(frame.get());
        QList<ConfirmChoice<int>> choices{{u"One"_s, 1, false}};
        auto result = watch(showConfirmSheet<int>(frame.get(), choices, u"Pick"_s));
        BottomSheet* sheet = openSheet(frame.get());
        QVERIFY(sheet && sheet->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(result->done);
        // A few rounds of events let a late focus change arrive without giving the slide time to
        // end; a longer wait could see the sheet deleted and its pointer left dangling.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(sheet->isVisible()); // still sliding away
        QWidget* now = QApplication::focusWidget();
        // No focus at all is as good as focus elsewhere; only a widget inside the closing sheet is
        // wrong.
        QVERIFY(!now || !sheet->isAncestorOf(now));
    }

    void sheetWithoutChoicesIsANotice_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("label");
        QTest::addRow("ru") << true << QStringLiteral(u"Понятно");
        QTest::addRow("en") << false << QStringLiteral("OK");
    }
    void sheetWithoutChoicesIsANotice()
    {
        QFETCH(bool, russian);
        QFETCH(QString, label);
        isRussian = russian;
        auto frame = makeFrame();
        auto result = watch(showConfirmSheet<bool>(frame.get(), {}, QStringLiteral("Busy"), QStringLiteral("Taken")));
        BottomSheet* sheet = openSheet(frame.get());
        QCOMPARE(buttonLabels(sheet), QStringList{label});
        QVERIFY(!button(sheet, label)->isSecondary()); // a primary button
        button(sheet, label)->activate();
        QTRY_VERIFY(result->done);
        // Pressing the only button acknowledges the notice but chooses nothing, so the result is
        // the same as for a dismissal.
        QCOMPARE(result->value, std::nullopt);
    }

    void sheetShowsTheMessageOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("texts");
        // The count takes in every DSText below the sheet: title and message make 2, the title
        // alone makes 1, so an empty message must not leave an empty text behind.
        QTest::addRow("with message") << QStringLiteral("More") << 2;
        QTest::addRow("empty message") << QString() << 1;
    }
    void sheetShowsTheMessageOnlyWhenGiven()
    {
        QFETCH(QString, message);
        QFETCH(int, texts);
        auto frame = makeFrame();
        auto result = watch(showConfirmSheet<bool>(frame.get(), {}, QStringLiteral("Title"), message));
        BottomSheet* sheet = openSheet(frame.get());
        QCOMPARE(int(sheet->findChildren<DSText*>().size()), texts);
        // Closes the sheet from code, so the coroutine ends while the frame is still there.
        sheet->done(BottomSheet::Dismissed);
        QTRY_VERIFY(result->done);
    }

    // Every way of dismissing the sheet gives false, not nothing.
    void confirmActionDismissals_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("escape") << QStringLiteral("escape");
        QTest::addRow("alt+left") << QStringLiteral("alt+left");
        QTest::addRow("scrim") << QStringLiteral("scrim");
        QTest::addRow("mouse back") << QStringLiteral("mouse back");
        QTest::addRow("drag down") << QStringLiteral("drag");
        QTest::addRow("cancel") << QStringLiteral("cancel");
        // "window" has no branch of its own in the test: it takes the final else, as a misspelt
        // name would.
        QTest::addRow("window closed") << QStringLiteral("window");
    }
    void confirmActionDismissals()
    {
        QFETCH(QString, how);
        auto frame = makeFrame();
        auto result = watch(confirmAction(frame.get(), QStringLiteral(u"Удалить"), QStringLiteral(u"Удалить запись?")));
        BottomSheet* sheet = openSheet(frame.get());
        QVERIFY(sheet);
        QVERIFY(button(sheet, QStringLiteral(u"Удалить"))->isDestructive());
        // Waits for the slide-in to end, so that the clicks and the drag below meet a panel at
        // rest. bottom() is the last row inside, hence height - 1.
        QTRY_COMPARE(sheet->panel()->geometry().bottom(), sheet->height() - 1); // fully up
        if (how == QLatin1StringView("escape"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else if (how == QLatin1StringView("alt+left"))
            QTest::keyClick(sheet, Qt::Key_Left, Qt::AltModifier);
        else if (how == QLatin1StringView("scrim"))
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        else if (how == QLatin1StringView("mouse back"))
            QTest::mouseClick(sheet->panel(), Qt::BackButton, {}, QPoint(10, 10));
        else if (how == QLatin1StringView("drag")) {
            // The drag goes from y = 10 to y = 160. These 150 px dismiss the sheet, where the 10
            // px of shortDragKeepsTheSheet do not.
            QWidget* panel = sheet->panel();
            QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(20, 10));
            // Built by hand: a move has no button of its own, so that is NoButton, while the held
            // buttons name the left one, which marks the move as part of a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(20, 160), panel->mapToGlobal(QPointF(20, 160)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &move);
            QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(20, 160));
        } else if (how == QLatin1StringView("cancel"))
            button(sheet, QStringLiteral(u"Отмена"))->activate();
        else
            frame.reset();
        // In the window row the frame has just been destroyed together with its sheet, so from
        // here on only the outcome may be touched.
        QTRY_VERIFY(result->done);
        // False is also the initial value, so this says something only because done was waited for
        // first.
        QCOMPARE(result->value, false);
    }

    void confirmActionTakenGivesTrue()
    {
        auto frame = makeFrame();
        auto result = watch(confirmAction(frame.get(), QStringLiteral("Delete"), QStringLiteral("Delete?")));
        // The action's label is used as given, whatever the language; "Delete?" is the title and
        // no button carries it.
        button(openSheet(frame.get()), QStringLiteral("Delete"))->activate();
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, true);
    }

    // A small drag springs back and keeps the sheet open.
    void shortDragKeepsTheSheet()
    {
        auto frame = makeFrame();
        auto result = watch(confirmAction(frame.get(), QStringLiteral("Delete"), QStringLiteral("Delete?")));
        BottomSheet* sheet = openSheet(frame.get());
        QWidget* panel = sheet->panel();
        // Moves by only 10 px, from y = 10 to y = 20, too little to dismiss.
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(20, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), panel->mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(20, 20));
        // Gives a mistaken dismissal time to come through before the checks that nothing happened.
        QTest::qWait(50);
        QVERIFY(!result->done);
        QVERIFY(!sheet->isFinished());
        sheet->done(BottomSheet::Dismissed);
        QTRY_VERIFY(result->done);
    }

    // The body's rebuild function builds it again while the sheet stays open.
    void sheetBodyRebuilds()
    {
        auto frame = makeFrame();
        int builds = 0;
        std::function<void()> rebuild;
        // The builder refers to this function's locals, so the sheet may call it only while the
        // test runs. Keeping the function it is handed lets the test ask for a rebuild from
        // outside.
        SheetBody body = [&](QWidget*, std::function<void()> again) -> QWidget* {
            ++builds;
            rebuild = again;
            return new QLabel(QStringLiteral("body %1").arg(builds));
        };
        auto result = watch(showConfirmSheet<int>(frame.get(), {{QStringLiteral("Pick"), 7, false}},
                                                  QStringLiteral("Title"), {}, body));
        BottomSheet* sheet = openSheet(frame.get());
        QCOMPARE(builds, 1);
        // The new body is built within the call, so the counter is already 2 on the next line.
        rebuild();
        QCOMPARE(builds, 2);
        // Taking the DSText count from the QLabel count leaves the body labels. The old and the
        // new body may exist together for a moment, so the difference is waited for until it is 1.
        QTRY_COMPARE(int(sheet->findChildren<QLabel*>(QStringLiteral()).size()) - int(sheet->findChildren<DSText*>().size()), 1);
        button(sheet, QStringLiteral("Pick"))->activate();
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, std::optional<int>(7));
    }

    // Enter in the sheet's one line field chooses the first choice, also after the body was built
    // again; not when that choice is destructive, and not with two fields.
    void enterInTheOneFieldChooses_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<bool>("chosen");
        QTest::addRow("one field") << false << 1 << false << true;
        QTest::addRow("one field, built again") << false << 1 << true << true;
        QTest::addRow("a destructive choice") << true << 1 << false << false;
        QTest::addRow("two fields") << false << 2 << false << false;
    }
    void enterInTheOneFieldChooses()
    {
        QFETCH(bool, destructive);
        QFETCH(int, fields);
        QFETCH(bool, rebuilt);
        QFETCH(bool, chosen);
        auto frame = makeFrame();
        std::function<void()> rebuild;
        // The widget is returned without a parent; the sheet takes it into its own tree, where the
        // search below finds the fields.
        SheetBody body = [&](QWidget*, std::function<void()> again) -> QWidget* {
            rebuild = again;
            auto* w = new QWidget;
            auto* column = new QVBoxLayout(w);
            for (int i = 0; i < fields; ++i)
                column->addWidget(new QLineEdit);
            return w;
        };
        auto result = watch(showConfirmSheet<int>(frame.get(), {{QStringLiteral("Pick"), 7, destructive}},
                                                  QStringLiteral("Title"), {}, body));
        BottomSheet* sheet = openSheet(frame.get());
        if (rebuilt)
            rebuild();
        QLineEdit* field = nullptr;
        // After a rebuild the replaced field may still be among the children, so only a visible
        // one counts, and the search repeats until there is one. The assignment inside the
        // condition keeps the field for the key press.
        QTRY_VERIFY((field = [&]() -> QLineEdit* {
            for (QLineEdit* e : sheet->findChildren<QLineEdit*>()) {
                if (e->isVisible())
                    return e;
            }
            return nullptr;
        }()));
        QTest::keyClick(field, Qt::Key_Return);
        if (chosen) {
            QTRY_VERIFY(result->done);
            QCOMPARE(result->value, std::optional<int>(7));
        } else {
            // Runs the pending events once, so that a choice made by mistake would show before the
            // check.
            QTest::qWait(0);
            QVERIFY(!result->done);
            sheet->done(BottomSheet::Dismissed);
            QTRY_VERIFY(result->done);
        }
    }

private:
    RecordingHaptics m_haptics;
};

// Supplies a main with a QApplication, without which no widget can be created.
QTEST_MAIN(TestDsFeedback)
#include "test_ds_feedback.moc"
