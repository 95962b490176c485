/*
 * Checks page navigation through Navigator's public calls and real key and mouse events, with
 * makePage building the pages under test. Each test starts from a shown navigator holding a home
 * page, changes the stack, lets the transition settle and then looks at depth, visibility, focus
 * and results. Awaited results travel through a coroutine into a shared Slot, which a test polls
 * while the event loop runs. Screen reader checks walk the accessibility tree rather than trusting
 * widget visibility.
 */
#include "kit/controls/ds_button.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/ds_pressable.h"
#include "kit/list/ds_list.h"
#include "kit/overlays/navigator.h"

#include "support/ui_test_util.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A few rows a list draws itself (read through the list's own row nodes).
struct FewRows : DSListDelegate {
    int count() const override { return 3; }
    int rowHeight(int, int) const override { return 40; }
    void paintRow(QPainter&, int, const QRect&, const DSListRowState&) const override {}
    QString accessibleText(int row) const override { return u"Строка "_s + QString::number(row); }
};

// A page with a focusable field, a list of rows and, optionally, an app bar.
QWidget* makePage(const QString& name, bool withBar = false)
{
    // Built without a parent: the navigator takes it over, and a popped page is later deleted, as
    // onlyTheTopPageIsShownAndFocusReturns checks.
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    if (withBar) {
        auto* bar = new DSAppBar(page);
        bar->setTitle(name);
        layout->addWidget(bar);
    }
    auto* field = new QLineEdit(page);
    // The page's name prefixes its controls, so page "a" has "aField" and "aButton", which the
    // tests look up by these names.
    field->setObjectName(name + u"Field"_s);
    layout->addWidget(field);
    // This button has an accessible name from its text, while the field above has none; the focus
    // test for a page without a bar relies on that difference.
    auto* button = new DSButton(u"OK"_s, [] {}, page);
    button->setObjectName(name + u"Button"_s);
    layout->addWidget(button);
    auto* list = new DSList(page);
    // Static because the list gets a bare pointer and pages live on past this call. One stateless
    // delegate serves the lists of every page.
    static FewRows rows;
    list->setDelegate(&rows);
    // Keeps the list out of the focus order; backInputs turns its focus on again where it needs
    // it.
    list->setFocusPolicy(Qt::NoFocus);
    // Three rows of 40 take 120, so all of them fit in view.
    list->setFixedHeight(130);
    layout->addWidget(list);
    return page;
}

// Where an awaited push leaves its answer. The flag is separate from the result because a page
// closed by a back request also answers, with an empty result.
struct Slot {
    bool done = false;
    RouteResult result;
};

// The slot is taken by value, so the coroutine's own copy keeps it alive while suspended. After
// the wait nothing but the slot is touched, which lets the navigator be destroyed in the meantime.
QCoro::Task<> collect(Navigator* nav, QWidget* page, RouteKind kind, std::shared_ptr<Slot> slot)
{
    slot->result = co_await nav->pushForResult(page, kind);
    slot->done = true;
}

std::shared_ptr<Slot> pushAwaited(Navigator& nav, QWidget* page, RouteKind kind = RouteKind::page)
{
    auto slot = std::make_shared<Slot>();
    // The task runs at once up to its first wait, so the page is already pushed when this returns
    // and callers can check the depth right away. Dropping the returned task does not stop the
    // coroutine.
    collect(&nav, page, kind, slot);
    return slot;
}

// Whether a screen reader finds the node or anything under it (a list's rows too) showing.
bool readAsShowing(QAccessibleInterface* node)
{
    // One visible node is enough to answer yes; the node passed in must not be null.
    if (!node->state().invisible)
        return true;
    // An invisible parent does not settle the matter: its children report their own state, and a
    // list's rows are separate nodes, so the search goes on below it.
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i); child && readAsShowing(child))
            return true;
    }
    return false;
}
bool readAsShowing(QWidget* w) { return readAsShowing(QAccessible::queryAccessibleInterface(w)); }

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;
    // Held by pointer so each test gets a new navigator and a test can destroy it halfway.
    std::unique_ptr<Navigator> nav;

    // Runs the event loop until the transition ends. Tests that skip it between steps do so to act
    // in the middle of a transition.
    void settle() { QTRY_VERIFY(!nav->isAnimating()); }

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }

    void init()
    {
        resetKit(haptics);
        nav = std::make_unique<Navigator>();
        nav->resize(400, 600);
        nav->setHome(makePage(u"home"_s));
        nav->show();
        // The focus and visibility checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }

    // Harmless when a test has already destroyed the navigator itself.
    void cleanup() { nav.reset(); }

    void resultsComeBackToTheAwaiter()
    {
        auto first = pushAwaited(*nav, makePage(u"a"_s));
        auto second = pushAwaited(*nav, makePage(u"b"_s));
        // Home is not counted: two pushed pages give a depth of 2.
        QCOMPARE(nav->depth(), 2);
        nav->pop(QVariant(42));
        settle();
        // The awaiter may resume on a later turn of the event loop, so the answer is polled for.
        QTRY_VERIFY(second->done);
        QCOMPARE(second->result, RouteResult(QVariant(42)));
        QVERIFY(!first->done);
        // A back request carries no value, so the first awaiter gets an empty result, unlike the
        // 42 above.
        QVERIFY(nav->maybePop());
        QTRY_VERIFY(first->done);
        QVERIFY(!first->result.has_value());
        settle();
        QCOMPARE(nav->top(), nav->home());
        QVERIFY(nav->home()->isVisible());
    }

    void onlyTheTopPageIsShownAndFocusReturns()
    {
        auto* homeField = nav->home()->findChild<QLineEdit*>(u"homeField"_s);
        homeField->setFocus();
        QTRY_VERIFY(homeField->hasFocus());
        QWidget* page = makePage(u"a"_s);
        QPointer<QWidget> gone = page;
        nav->push(page);
        settle();
        QVERIFY(page->isVisible());
        QVERIFY(!nav->home()->isVisible());
        QVERIFY(!homeField->hasFocus());
        nav->pop();
        settle();
        QTRY_VERIFY(homeField->hasFocus());
        // The popped page may be deleted some time after the transition ends, hence the wait on
        // the guarded pointer.
        QTRY_VERIFY(gone.isNull());
    }

    void backInputs_data()
    {
        // Each word selects a branch in backInputs; "bar" is handled by the final else, so a new
        // word needs its own branch there.
        QTest::addColumn<QString>("input");
        QTest::newRow("escape") << u"escape"_s;
        QTest::newRow("alt+left") << u"alt-left"_s;
        QTest::newRow("alt+left on a focused list") << u"alt-left-list"_s;
        QTest::newRow("alt+left in a scrolled page") << u"alt-left-scrolled"_s;
        QTest::newRow("back key") << u"back-key"_s;
        QTest::newRow("mouse back on a button") << u"mouse-back"_s;
        QTest::newRow("app bar arrow") << u"bar"_s;
    }

    void backInputs()
    {
        QFETCH(QString, input);
        QWidget* page = makePage(u"a"_s, true);
        auto slot = pushAwaited(*nav, page);
        settle();
        auto* field = page->findChild<QLineEdit*>(u"aField"_s);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        if (input == u"escape"_s)
            QTest::keyClick(field, Qt::Key_Escape);
        else if (input == u"alt-left"_s)
            QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
        else if (input == u"alt-left-list"_s || input == u"alt-left-scrolled"_s) {
            // Holds whichever widget gets the key: the page's list, or the button inside the
            // scroll area added below.
            QWidget* at = page->findChild<DSList*>();
            if (input == u"alt-left-scrolled"_s) {
                // A scroll area handles the arrow keys itself, so a key passed up from the button
                // could end there instead of reaching the navigator.
                auto* area = new QScrollArea(page);
                auto* button = new DSButton(u"Далее"_s, [] {});
                area->setWidget(button);
                page->layout()->addWidget(area);
                // The page is already on screen, and a child added now stays hidden until shown;
                // it must be visible to take the focus.
                area->show();
                at = button;
            }
            at->setFocusPolicy(Qt::StrongFocus);
            at->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(at->hasFocus());
            QTest::keyClick(at, Qt::Key_Left, Qt::AltModifier);
        }
        else if (input == u"back-key"_s)
            QTest::keyClick(field, Qt::Key_Back);
        else if (input == u"mouse-back"_s)
            QTest::mousePress(page->findChild<DSButton*>(u"aButton"_s), Qt::BackButton);
        else
            QTest::mouseClick(page->findChild<DSAppBar*>()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(slot->done);
        QVERIFY(!slot->result.has_value());
        QCOMPARE(nav->depth(), 0);
    }

    void backAtHomeDoesNothing()
    {
        auto* field = nav->home()->findChild<QLineEdit*>(u"homeField"_s);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::mousePress(field, Qt::BackButton);
        // With no page above home there is nothing to close, and the false return says so.
        QVERIFY(!nav->maybePop());
        QCOMPARE(nav->depth(), 0);
        QVERIFY(nav->home()->isVisible());
    }

    void aGuardCanVetoBackButNotAnExplicitPop()
    {
        QWidget* page = makePage(u"a"_s, true);
        bool allow = false;
        int asked = 0;
        // The guard counts its calls and refuses each time, as allow stays false. It refers to
        // locals of this test, and the page is popped before they go.
        Navigator::setPopGuard(page, [&] {
            ++asked;
            return allow;
        });
        auto slot = pushAwaited(*nav, page);
        settle();
        QVERIFY(!nav->maybePop());
        QTest::keyClick(page->findChild<QLineEdit*>(), Qt::Key_Escape);
        QTest::mouseClick(page->findChild<DSAppBar*>()->backButton(), Qt::LeftButton);
        // One question for each back request: the direct call, Escape and the bar's arrow.
        QCOMPARE(asked, 3);
        QCOMPARE(nav->depth(), 1);
        QVERIFY(!slot->done);
        // The page closing itself (its own result) is not a back request.
        nav->popPage(page, QVariant(true));
        QTRY_VERIFY(slot->done);
        QCOMPARE(slot->result, RouteResult(QVariant(true)));
        // Still 3: popPage closed the page without asking the guard.
        QCOMPARE(asked, 3);

        QWidget* second = makePage(u"b"_s);
        Navigator::setPopGuard(second, [] { return true; });
        nav->push(second);
        settle();
        QVERIFY(nav->maybePop());
        QCOMPARE(nav->depth(), 0);
    }

    void popToHomeAndPopPageAnswerEveryAwaiter()
    {
        auto a = pushAwaited(*nav, makePage(u"a"_s));
        QWidget* b = makePage(u"b"_s);
        auto bs = pushAwaited(*nav, b);
        auto c = pushAwaited(*nav, makePage(u"c"_s));
        // Removing a middle page takes the pages above it too.
        nav->popPage(b, QVariant(u"b"_s));
        // The named page gets the given value and the one above it an empty result, while the
        // first page stays and keeps waiting, which leaves a depth of 1.
        QTRY_VERIFY(bs->done && c->done);
        QCOMPARE(bs->result, RouteResult(QVariant(u"b"_s)));
        QVERIFY(!c->result.has_value());
        QCOMPARE(nav->depth(), 1);
        // Popped again straight away, so popToHome runs while this push may still be in
        // transition.
        nav->push(makePage(u"d"_s), RouteKind::fullscreenDialog);
        nav->popToHome();
        QTRY_VERIFY(a->done);
        QCOMPARE(nav->depth(), 0);
        settle();
        QVERIFY(nav->home()->isVisible());
    }

    void aDeletedPageOrNavigatorStillAnswers()
    {
        QWidget* page = makePage(u"a"_s);
        auto slot = pushAwaited(*nav, page);
        // Deleted behind the navigator's back, without a pop: the route must still leave the
        // stack, answer its awaiter and bring home back.
        delete page;
        QTRY_VERIFY(slot->done);
        QCOMPARE(nav->depth(), 0);
        QVERIFY(nav->home()->isVisible());

        auto pending = pushAwaited(*nav, makePage(u"b"_s));
        // The coroutine is still suspended at this point; it must be resumed with an empty result
        // rather than left waiting.
        nav.reset();
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->result.has_value());
    }

    // A covered page, and everything on it, is hidden from screen readers from the moment it is
    // covered, through the transition, until it is the top again.
    void coveredPagesAreHiddenFromTheTree_data()
    {
        // Steps are a verb with an optional page name after a colon, run in order without waiting
        // between them; the second column names the page expected on top at the end.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("top");
        QTest::addRow("a page over home") << QStringList{u"push:a"_s} << u"a"_s;
        QTest::addRow("a dialog over a page") << QStringList{u"push:a"_s, u"dialog:b"_s} << u"b"_s;
        QTest::addRow("back to the page below") << QStringList{u"push:a"_s, u"push:b"_s, u"pop"_s} << u"a"_s;
        QTest::addRow("back home") << QStringList{u"push:a"_s, u"pop"_s} << u"home"_s;
        // Here b is still on its way out when c arrives, so a, b and home must all be hidden at
        // once.
        QTest::addRow("a push during a pop")
            << QStringList{u"push:a"_s, u"push:b"_s, u"pop"_s, u"push:c"_s} << u"c"_s;
        QTest::addRow("the top page deleted") << QStringList{u"push:a"_s, u"push:b"_s, u"delete"_s} << u"a"_s;
    }
    void coveredPagesAreHiddenFromTheTree()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, top);
        // Guarded pointers, because popped and deleted pages turn null while the steps run and are
        // then skipped by the check.
        QList<QPointer<QWidget>> pages{nav->home()};
        const auto check = [&](const char* when) {
            for (const QPointer<QWidget>& p : std::as_const(pages)) {
                if (p && p != nav->top())
                    QVERIFY2(!readAsShowing(p), qPrintable(p->objectName() + u" while "_s + QString::fromLatin1(when)));
            }
        };
        for (const QString& step : steps) {
            // "push:a" gives "a"; "pop" has no colon and gives an empty name, which its branch
            // ignores.
            const QString name = step.section(u':', 1);
            if (step.startsWith(u"push:") || step.startsWith(u"dialog:")) {
                pages << makePage(name);
                nav->push(pages.last(), step.startsWith(u"dialog:") ? RouteKind::fullscreenDialog : RouteKind::page);
            } else if (step == u"pop") {
                nav->pop();
            } else if (step == u"delete") {
                delete nav->top();
            }
            // Checked before the event loop runs again, so this sees the tree at the start of the
            // transition.
            check("moving");
        }
        settle();
        check("settled");
        QCOMPARE(nav->top()->objectName(), top);
        // The other half of the rule: the checks above would also pass if every page were hidden,
        // so the top page and its field must be showing.
        QVERIFY(!QAccessible::queryAccessibleInterface(nav->top())->state().invisible);
        QVERIFY(!QAccessible::queryAccessibleInterface(nav->top()->findChild<QLineEdit*>())->state().invisible);
    }

    void rapidChangesEndOnTheRightPage()
    {
        QWidget* a = makePage(u"a"_s);
        QWidget* b = makePage(u"b"_s);
        // No settling between the three changes, so each starts before the last transition has
        // ended.
        nav->push(a);
        nav->push(b);
        nav->pop();
        settle();
        QCOMPARE(nav->top(), a);
        QVERIFY(a->isVisible());
        QVERIFY(!nav->home()->isVisible());
    }

    // The control a page covered takes the focus back when the page goes: with its ring after a
    // key (Esc), without one after the mouse's back button.
    void coveredControlGetsTheFocusBack_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addRow("Esc") << true;
        QTest::addRow("the mouse's back button") << false;
    }
    void coveredControlGetsTheFocusBack()
    {
        QFETCH(bool, byKey);
        auto* opener = new DSPressable(nav->home());
        opener->setAccessibleName(u"Open"_s);
        opener->setOnTap([] {});
        nav->home()->layout()->addWidget(opener);
        opener->show();
        // The focus assertions need this window to be the active one.
        QApplication::setActiveWindow(nav.get());
        // A focus gained by Tab shows the ring, so the test starts from a ringed control and can
        // tell whether it comes back.
        opener->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(opener->showsFocusRing());
        nav->push(makePage(u"a"_s));
        settle();
        QVERIFY(!opener->hasFocus());
        if (byKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(nav->top(), Qt::BackButton);
        settle();
        QCOMPARE(nav->depth(), 0);
        QVERIFY(opener->hasFocus());
        // Both ways give the focus back, but the ring returns only when a key closed the page.
        QCOMPARE(opener->showsFocusRing(), byKey);
    }

    // A pushed page puts the focus on its first control a reader names (never on the unnamed page
    // itself); one that took the focus as it was shown keeps it.
    void aPushedPageFocusesItsFirstNamedControl_data()
    {
        QTest::addColumn<bool>("withBar");
        QTest::addColumn<bool>("takesFocus");
        QTest::addColumn<QString>("focused");
        QTest::addRow("a page with a bar: its back arrow") << true << false << u"Назад"_s;
        // The field comes first in the layout but has no accessible name, so the focus passes over
        // it to the button.
        QTest::addRow("no bar: the named button after the field") << false << false << u"OK"_s;
    }
    void aPushedPageFocusesItsFirstNamedControl()
    {
        QFETCH(bool, withBar);
        QFETCH(bool, takesFocus);
        QFETCH(QString, focused);
        QApplication::setActiveWindow(nav.get());
        QWidget* page = makePage(u"a"_s, withBar);
        auto* field = page->findChild<QLineEdit*>();
        if (takesFocus)
            field->setFocus();
        nav->push(page, RouteKind::page);
        settle();
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now);
        QVERIFY(page->isAncestorOf(now));
        if (focused == u"field")
            QCOMPARE(now, static_cast<QWidget*>(field));
        else
            QCOMPARE(QAccessible::queryAccessibleInterface(now)->text(QAccessible::Name), focused);
        // Sent to the widget that got the focus, to show that back works from there without a
        // click first.
        QTest::keyClick(now, Qt::Key_Escape);
        settle();
        QCOMPARE(nav->depth(), 0);
    }

    void anOpenSheetTakesTheBackKeyFirst()
    {
        QWidget* page = makePage(u"a"_s);
        nav->push(page);
        settle();
        auto* sheet = detail::openConfirmSheet(page, {}, u"Title"_s, {}, {});
        // The sheet must hold the focus first, since the key goes to the focused widget.
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        QPointer<BottomSheet> guard = sheet;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(sheet->isFinished());
        // The sheet used up the Escape: it finished, and the page below is still pushed.
        QCOMPARE(nav->depth(), 1);
        QTRY_VERIFY(guard.isNull());
    }

    void aDialogBarShowsAClose()
    {
        QWidget* dialog = makePage(u"d"_s, true);
        nav->push(dialog, RouteKind::fullscreenDialog);
        settle();
        QCOMPARE(nav->kindOf(dialog), RouteKind::fullscreenDialog);
        // The cast relies on the bar's back button being a DSIconButton.
        auto* close = static_cast<DSIconButton*>(dialog->findChild<DSAppBar*>()->backButton());
        QCOMPARE(close->toolTip(), u"Закрыть"_s);
        QWidget* page = makePage(u"p"_s, true);
        nav->push(page);
        settle();
        // The kind belongs to each route: an ordinary page pushed over a dialog still gets the
        // back arrow's tooltip.
        QCOMPARE(page->findChild<DSAppBar*>()->backButton()->toolTip(), u"Назад"_s);
    }

    void theBackButtonSitsWholeAndCentredInTheBar()
    {
        QWidget* page = makePage(u"p"_s, true);
        // Takes up the spare height of the 600 pixel window, so the bar keeps its own height.
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
        nav->push(page);
        settle();
        auto* bar = page->findChild<DSAppBar*>();
        QCOMPARE(bar->height(), 56);
        auto* back = static_cast<DSIconButton*>(bar->backButton());
        QCOMPARE(back->circleSize(), 40);
        QVERIFY(bar->rect().contains(back->geometry()));
        // The button's geometry is in the bar's coordinates. A 40 pixel circle centred in a bar of
        // 56 leaves 8 above and below, and both centres come out at 27.
        QCOMPARE(back->geometry().center().y(), bar->rect().center().y());
    }
};

// Supplies main with the application object widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
