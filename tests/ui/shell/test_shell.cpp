/*
 * Builds the whole app frame over a faked store and server and checks it the way a keyboard user,
 * a screen reader or the event loop would meet it. A typical test creates a Shell, changes the
 * fixture's server state, calls sync and then settle, and reads the outcome off the root widget.
 * Tests with a table get their widths and roles from the matching _data function. The recorded
 * accessibility events and haptics are shared by the whole class, so init clears them between
 * rows. Width 900 is the narrowest with the side navigation; 899 still has the tab bar.
 */
#include "core/store_fixture.h"

#include "core/ops_account.h"
#include "core/values.h"
#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/ds_pressable.h"
#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/layout/ds_page.h"
#include "kit/list/ds_list.h"
#include "kit/overlays/navigator.h"
#include "screens/bookings/bookings_openers.h"
#include "screens/chats/chats_screen.h"
#include "screens/feature_screens.h"
#include "screens/profile/profile_screens.h"
#include "screens/schedule/schedule_screens.h"
#include "screens/staff/staff_openers.h"
#include "support/ui_test_util.h"
#include "ui/refresh_on.h"
#include "ui/shell/notice_slot.h"
#include "ui/shell/root_tabs.h"
#include "ui/shell/salon_only_gate.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// A booking as the server's state holds it, waiting for approval. The ids p1 and s1 must match the
// provider and the service that the Shell constructor puts in the state. A test that needs a
// confirmed visit overwrites the status afterwards, as bookingDetailReachableByKeyboard does.
QJsonObject request(const QString& id, const QDateTime& start, const QString& client)
{
    return QJsonObject{{u"id"_s, id},
                       {u"providerId"_s, u"p1"_s},
                       {u"clientName"_s, client},
                       {u"serviceIds"_s, QJsonArray{u"s1"_s}},
                       {u"startAt"_s, toUtcIso(start)},
                       {u"status"_s, u"pendingApproval"_s}};
}

// One running app on its own fixture. The order of the members matters: app holds a reference to
// the store inside f, and members are destroyed from the last to the first, so the app goes before
// the store it uses.
struct Shell {
    StoreFixture f;
    std::unique_ptr<UlvoApp> app;
    QList<QString> built; // section pages built, in order

    // The steps depend on each other: the state and the account answer are set before load and
    // sign-in, and the window is made once the store is ready. With me left null the fixture's own
    // account is used, which the tests below treat as a director.
    explicit Shell(int width = 1280, const char* me = nullptr, ShellScreens given = {})
    {
        // This replaces the whole state, so a test inserts its bookings, workers or chats after
        // the Shell is built and then syncs. The service title here is what the request banner
        // later shows for serviceIds s1.
        f.state = obj(R"({"services":[{"id":"s1","title":"Стрижка","duration":60,"price":1000}],
                          "providers":[{"id":"p1","name":"Салон Айгуль"}]})");
        if (me)
            f.me = obj(me);
        QVERIFY(f.load());
        f.signIn();
        // The slots a test filled are kept, and just an empty schedule or chats slot gets a
        // default builder. A test that passes its own page for one of them therefore finds no
        // entry for it in built.
        ShellScreens screens = std::move(given);
        if (!screens.schedule) {
            // The builder captures this and runs later, when the section is first opened, so the
            // Shell must stay where it was constructed for as long as the app lives.
            screens.schedule = [this](UlvoApp&) {
                built << u"schedule"_s;
                return new QWidget;
            };
        }
        if (!screens.chats) {
            screens.chats = [this](UlvoApp&) {
                built << u"chats"_s;
                return new QWidget;
            };
        }
        app = std::make_unique<UlvoApp>(*f.store, screens);
        app->resize(width, 820);
        app->show();
        // Painting starts once the window is exposed. sectionFadePaintsNoPictures relies on this:
        // it expects the first page to have been painted by the time the constructor returns.
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        settle();
    }

    // Handles the waiting events, brings running animations to their end, then handles what that
    // ending queued; without the second pass a test could read a layout that is still pending. It
    // does not wait for a given condition, so tests that need the store to be quiet also poll
    // isIdle.
    void settle()
    {
        QCoreApplication::processEvents();
        app->finishAnimations();
        QCoreApplication::processEvents();
    }

    // Null while the root is something else, such as the gate or the sign-in page. The root widget
    // can be swapped after a sign-in or a sync, so ask again after such a step instead of keeping
    // the old pointer.
    RootTabs* tabs() const { return qobject_cast<RootTabs*>(app->root()); }
};

using ShellStep = std::function<void(Shell&)>;

// Qt keeps and owns the interface it returns, so callers must not delete it. The callers here pass
// live widgets and use the result without a null check.
QAccessibleInterface* acc(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// The shown interfaces under one, depth first, in the order screen readers read them.
void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit)
{
    // The start node itself is not visited, only what lies below it. A child that is invisible is
    // passed over together with everything under it, so a hidden page or a hidden navigation adds
    // nothing to a reading order.
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        visit(child);
        walk(child, visit);
    }
}

// The names of the items in the navigation group, in reading order (empty without the group).
QStringList navigationItems(QWidget* app)
{
    // walk has no way to stop early, so the test for a null group keeps the first match in reading
    // order and ignores later ones.
    QAccessibleInterface* group = nullptr;
    walk(acc(app), [&](QAccessibleInterface* a) {
        if (!group && a->role() == QAccessible::Grouping && a->text(QAccessible::Name) == u"Разделы")
            group = a;
    });
    QStringList names;
    if (!group)
        return names;
    // Rows of the side navigation have the button role and items of the tab bar the page tab role,
    // so one filter serves both layouts and leaves out headings and plain texts.
    walk(group, [&](QAccessibleInterface* a) {
        if (a->role() == QAccessible::Button || a->role() == QAccessible::PageTab)
            names << a->text(QAccessible::Name);
    });
    return names;
}

// Climbs from the widget through its accessible parents, so an item counts however deep it sits in
// the group. The group is found by its Russian name, which is one reason why tests that switch the
// language put Russian back before they end.
bool inNavigation(QWidget* w)
{
    for (QAccessibleInterface* a = acc(w); a; a = a->parent()) {
        if (a->role() == QAccessible::Grouping && a->text(QAccessible::Name) == u"Разделы")
            return true;
    }
    return false;
}

// The salon role of a role of the tables.
QByteArray meOf(const QString& role)
{
    // A client's answer has no salonRole at all; that missing field is what separates a client
    // from the work roles.
    if (role == u"client")
        return "{\"providerId\":\"p1\"}";
    // A role not named here becomes a director, and that is how "owner" is handled. For
    // "administrator" the result is {"salonRole":"admin","providerId":"p1"}.
    const QByteArray salonRole = role == u"administrator" ? "admin" : role == u"master" ? "master" : "director";
    return "{\"salonRole\":\"" + salonRole + "\",\"providerId\":\"p1\"}";
}

// The roles a width test runs for: the work roles in the desktop build, a client in the client build
// (a second run of these tests, with ULVO_CLIENT_MODE=1).
QList<QString> shellRoles()
{
    // The roles of the other build are left out of the table instead of being skipped inside the
    // tests: a client in the desktop build gets the gate as root, so tabs() would be null there.
    if (!AppStore::isDesktop)
        return {u"client"_s};
    return {u"owner"_s, u"administrator"_s, u"master"_s};
}

// A shell for the role: a client signs in as one, without a work role.
void signInAs(Shell& s, const QString& role)
{
    // The Shell constructor has already signed in with the fixture's default account, so the work
    // roles need nothing more. For a client this signs in a second time and may swap the root;
    // callers fetch tabs() after this call.
    if (role != u"client")
        return;
    s.f.signIn(R"({"phone":"0555123456","name":"Айгуль"})");
    s.settle();
}

// Whether the widget's middle shows in the viewport of every scroll area around it.
bool shownInItsAreas(QWidget* w)
{
    // Climbs to the window and checks each scroll area on the way, because being in view in an
    // inner area says nothing about the outer one. The centre point decides, so a control partly
    // cut by an edge still counts as shown.
    for (QWidget* a = w->parentWidget(); a && !a->isWindow(); a = a->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(a);
        // A widget that belongs to the area but lies outside its viewport, such as a scroll bar,
        // does not move with the content and is not measured against it.
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        const QPoint middle = w->mapTo(area->viewport(), w->rect().center());
        if (!area->viewport()->rect().contains(middle))
            return false;
    }
    return true;
}

// Picks a section the way the user does in the layout shown.
void choose(RootTabs* tabs, const QList<SectionInfo>& shown, const QString& id)
{
    // The side navigation takes an id, the tab bar a position. The list given must therefore be
    // the one for the current width, in the order of the tabs; in the narrow layout an id missing
    // from it changes nothing.
    if (tabs->isWide()) {
        tabs->selectSection(id);
        return;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).id == id)
            tabs->tabBar()->tabs().at(i)->activate();
    }
}

bool hasSection(const QList<SectionInfo>& list, const QString& id)
{
    return std::any_of(list.begin(), list.end(), [&](const SectionInfo& s) { return s.id == id; });
}

// The widgets of a page that reach past its sides; what a sideways scrolling strip holds counts
// by the strip's own box, a page's scrolled column by where it is.
QStringList overflowing(QWidget* page)
{
    QStringList out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Visibility is judged relative to the page, so the result does not depend on whether the
        // page's own parents are shown. Widgets that are windows are left out, since they are not
        // laid out inside the page.
        if (!w->isVisibleTo(page) || w->isWindow())
            continue;
        bool clipped = false;
        // Looks for a viewport between the widget and the page. Inside a scroll area other than a
        // DSPage the content may be wider than its box, so the widget is left out and the strip
        // itself is measured in its place. A DSPage gives no such pardon.
        for (QWidget* up = w->parentWidget(); up && up != page; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
            if (area && area->viewport() == up && !qobject_cast<DSPage*>(area))
                clipped = true;
        }
        if (clipped)
            continue;
        // QRect::right() is left plus width minus one. On a page 420 wide, a box from 0 with width
        // 420 has right 419 and fits; with width 421 it has right 420 and is listed as "0..421".
        const QRect box(w->mapTo(page, QPoint(0, 0)), w->size());
        if (box.left() < 0 || box.right() >= page->width())
            out << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() + u' ' +
                       QString::number(box.left()) + u".."_s + QString::number(box.right() + 1);
    }
    return out;
}

// Accessibility events, as the platform bridge would get them.
QList<std::pair<QObject*, QAccessible::Event>> heard;
// The object pointers are kept for comparison and are not followed, since a widget may be gone by
// the time a test reads the list.
void record(QAccessibleEvent* e) { heard.append({e->object(), e->type()}); }

} // namespace

// Test columns keep their values in a QVariant, which needs the step type to be known to the
// meta-type system. The macro has to stand at global scope, so it follows the end of the unnamed
// namespace.
Q_DECLARE_METATYPE(ShellStep)

class TestShell : public QObject {
    Q_OBJECT

private:
    // Handed to the kit by address once, in initTestCase. As a member of the test class it
    // outlives each Shell, whose controls may report to it.
    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase()
    {
        setUpKit(&haptics);
        setAccessibilityWatcher(record);
    }
    // Unhooks the recorder before the application is torn down, so that late events are no longer
    // appended to the list.
    void cleanupTestCase() { setAccessibilityWatcher(nullptr); }
    void init()
    {
        resetKit(haptics);
        // Runs before each row of a table as well. requestCardForKeyboardAndScreenReaders expects
        // exactly one alert, so events from an earlier row must not remain; those raised while its
        // own Shell is built do count.
        heard.clear();
    }

    // At every width and for every role, each section of the role's list is a named item of the
    // named navigation group and a Tab stop; no Tab stop is an unnamed container. The navigation
    // and the page are read as they show: the side navigation before the page, the page before
    // the tab bar.
    void sectionsReachableByKeyboard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("role");
        // Two widths for each layout: 1400 and 900 show the side navigation, 860 and 500 the tab
        // bar. With four roles this makes 16 rows.
        for (int width : {1400, 900, 860, 500}) {
            for (const char* role : {"owner", "administrator", "master", "client"})
                QTest::addRow("%d, %s", width, role) << width << QString::fromLatin1(role);
        }
    }
    void sectionsReachableByKeyboard()
    {
        QFETCH(int, width);
        QFETCH(QString, role);
        const bool client = role == u"client";
        const QByteArray salonRole = role == u"administrator" ? "admin" : role == u"master" ? "master" : "director";
        const QByteArray me = client ? QByteArray("{\"providerId\":\"p1\"}")
                                     : "{\"salonRole\":\"" + salonRole + "\",\"providerId\":\"p1\"}";
        Shell s(width, me.constData());
        // What must be reached: the sections of the navigation, or (a client on the desktop) the
        // controls of the business-only gate.
        QList<QWidget*> targets;
        QStringList expected;
        if (client) {
            s.f.signIn(R"({"phone":"0555123456","name":"Айгуль"})");
            s.settle();
            auto* gate = qobject_cast<SalonOnlyGate*>(s.app->root());
            QVERIFY(gate);
            // navigationItems skips what is invisible, so an empty list means that no navigation
            // is shown to a client at the gate.
            QVERIFY(navigationItems(s.app.get()).isEmpty());
            for (DSPressable* p : gate->findChildren<DSPressable*>()) {
                if (p->isVisibleTo(gate) && p->isInteractive()) {
                    targets << p;
                    expected << acc(p)->text(QAccessible::Name);
                }
            }
            // Guards the collection above: without a known control in it, an empty target list
            // would let the final loop pass with nothing checked.
            QVERIFY(targets.contains(gate->signOutButton()));
        } else {
            RootTabs* tabs = s.tabs();
            QVERIFY(tabs);
            const bool wide = isWideLayout(width);
            // The labels are gathered in the order of sectionsFor, so the comparison that follows
            // checks the order of the navigation as well as its names.
            for (const SectionInfo& section : sectionsFor(SectionRules::of(*s.f.store), width))
                expected << sectionLabel(section.id, wide, s.f.store->workIndustry());
            QCOMPARE(navigationItems(s.app.get()), expected);
            QWidget* page = tabs->pageOf(tabs->currentId());
            // Notes the page and the navigation group in the order they are read. The page is
            // recognised by its widget and the group by role and name; a second match of either
            // would add an entry and fail the comparison.
            QStringList order;
            walk(acc(s.app.get()), [&](QAccessibleInterface* a) {
                if (a->object() == page)
                    order << u"page"_s;
                else if (a->role() == QAccessible::Grouping && a->text(QAccessible::Name) == u"Разделы")
                    order << u"navigation"_s;
            });
            QCOMPARE(order, wide ? QStringList({u"navigation"_s, u"page"_s}) : QStringList({u"page"_s, u"navigation"_s}));
        }

        // focusWidget gives nothing useful while no window of the application is active, so the
        // activation comes before the focus is set and before the first key.
        QApplication::setActiveWindow(s.app.get());
        s.app->setFocus();
        QStringList reached;
        QList<QWidget*> stops;
        // The page adds its own Tab stops between rounds of the navigation and their number is not
        // known here, so the walk is made generously long. Five sections give 3 * 5 + 6 = 21
        // presses.
        for (int i = 0; i < 3 * int(expected.size()) + 6; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            const QString name = acc(stop)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), stop->metaObject()->className());
            stops << stop;
            if (inNavigation(stop))
                reached << name;
        }
        if (client) {
            // The gate's controls are compared as widgets, because they lie outside the navigation
            // group; the work roles are compared by label, as collected in reached.
            for (QWidget* target : std::as_const(targets))
                QVERIFY2(reachedByTab(target, stops), qPrintable(acc(target)->text(QAccessible::Name)));
        } else {
            for (const QString& label : std::as_const(expected))
                QVERIFY2(reached.contains(label), qPrintable(label));
        }
    }

    // The section chosen stays chosen across a resize between the narrow and the wide layout, for
    // every role and each section: a section both layouts have shows again at once; one only
    // the side navigation has leaves the tab last chosen, and comes back on widening. The control
    // the keyboard is on (the page's last) stays in view at the new width.
    void sectionSurvivesResize_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("role");
        // Two pairs jump far across the border and two cross it by a single pixel. Both directions
        // are run because a section of the wide layout may have no tab, and then a different rule
        // decides what is shown.
        for (const auto& [from, to] : {std::pair{420, 1280}, std::pair{1280, 420}, std::pair{899, 900},
                                       std::pair{900, 899}}) {
            for (const QString& role : shellRoles())
                QTest::addRow("%d to %d, %s", from, to, qPrintable(role)) << from << to << role;
        }
    }
    void sectionSurvivesResize()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, role);
        const QByteArray me = meOf(role);
        ShellScreens screens;
        addFeatureScreens(screens);
        Shell s(from, me.constData(), screens);
        signInAs(s, role);
        RootTabs* tabs = s.tabs();
        QVERIFY(tabs);
        const SectionRules rules = SectionRules::of(*s.f.store);
        const QList<SectionInfo> before = sectionsFor(rules, from);
        const QList<SectionInfo> after = sectionsFor(rules, to);
        const QList<SectionInfo> narrow = tabSections(rules);
        // Each pass starts and ends at the first width. The last tab is read before the section is
        // chosen, because choosing may move that memory, and the index is clamped so that it is
        // valid whatever the bar remembers.
        for (const SectionInfo& section : before) {
            // The tab bar's own memory: the last tab chosen there.
            const QString lastTab = narrow.at(std::clamp(tabs->rememberedTab(), 0, int(narrow.size()) - 1)).id;
            choose(tabs, before, section.id);
            s.settle();
            QCOMPARE(tabs->currentId(), section.id);
            // The keyboard on the page's last control: it stays in view at the new width.
            QWidget* page = tabs->pageOf(section.id);
            // Picks the lowest control that takes Tab, by its position inside the page. The
            // comparison is strict, so of several on one line the first found stays. It remains
            // null on a page without such a control, and the focus part is then skipped.
            QWidget* last = nullptr;
            for (QWidget* w : page->findChildren<QWidget*>()) {
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                    (!last || w->mapTo(page, QPoint()).y() > last->mapTo(page, QPoint()).y()))
                    last = w;
            }
            if (last) {
                QApplication::setActiveWindow(s.app.get());
                // Together with the Tab focus reason this makes the focus count as reached by
                // keyboard, which is the case whose scrolling is checked after the resize.
                DS::setKeyboardInUse(true);
                last->setFocus(Qt::TabFocusReason);
                s.settle();
            }
            s.app->resize(to, 820);
            s.settle();
            // The check applies while the control still has the focus and is shown. When the new
            // layout lacks the section, its page is hidden and there is nothing to keep in view.
            if (last && QApplication::focusWidget() == last && last->isVisible())
                QVERIFY2(shownInItsAreas(last), last->metaObject()->className());
            QCOMPARE(tabs->isWide(), isWideLayout(to));
            // An example: "team" chosen at 1280 has no tab at 420, so the tab remembered from
            // before this pass must be current. A section found in both lists must stay itself.
            QCOMPARE(tabs->currentId(), hasSection(after, section.id) ? section.id : lastTab);
            // The page shown takes the new width.
            QCOMPARE(tabs->pageOf(tabs->currentId())->width(), tabs->isWide() ? to - SideNav::navWidth - 1 : to);
            // Going back checks that the section returns, and also restores the layout in which
            // the next pass makes its choice.
            s.app->resize(from, 820);
            s.settle();
            QCOMPARE(tabs->currentId(), section.id);
        }
    }

    // Every section's page, as the app builds it, fits the window: nothing reaches past its sides
    // or under the tab bar, at every width and for every role; also once the window has
    // changed width with every page built, the pages not shown at the time included.
    void pagesFitTheWindow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("role");
        // Where both numbers are equal, the pages are built at the width they are measured at.
        // Where they differ, the pages are built at the first and measured at the second, which
        // finds sizes that were fixed while building.
        for (const auto& [from, width] : {std::pair{420, 420}, std::pair{500, 500}, std::pair{899, 899},
                                          std::pair{900, 900}, std::pair{1400, 1400}, std::pair{1280, 420},
                                          std::pair{1400, 900}, std::pair{420, 1280}}) {
            for (const QString& role : shellRoles()) {
                if (from == width)
                    QTest::addRow("%d, %s", width, qPrintable(role)) << from << width << role;
                else
                    QTest::addRow("%d to %d, %s", from, width, qPrintable(role)) << from << width << role;
            }
        }
    }
    void pagesFitTheWindow()
    {
        QFETCH(int, from);
        QFETCH(int, width);
        QFETCH(QString, role);
        const QByteArray me = meOf(role);
        ShellScreens screens;
        addFeatureScreens(screens);
        Shell s(from, me.constData(), screens);
        signInAs(s, role);
        RootTabs* tabs = s.tabs();
        QVERIFY(tabs);
        if (from != width) {
            // A page is built when its section is first opened, so each section is visited at the
            // old width; otherwise it would be built after the resize and the row would test the
            // same as its plain counterpart.
            const QList<SectionInfo> first = sectionsFor(SectionRules::of(*s.f.store), from);
            for (const SectionInfo& section : first) {
                choose(tabs, first, section.id);
                s.settle();
                // Opening a page may start requests. Waiting for the store to be idle keeps their
                // answers from arriving in the middle of the next step.
                QTRY_VERIFY(s.f.store->isIdle());
            }
            // Every page but the first is hidden while the window changes width.
            choose(tabs, first, first.first().id);
            s.settle();
            s.app->resize(width, 820);
            s.settle();
        }
        const QList<SectionInfo> sections = sectionsFor(SectionRules::of(*s.f.store), width);
        for (const SectionInfo& section : sections) {
            choose(tabs, sections, section.id);
            s.settle();
            QWidget* page = tabs->pageOf(section.id);
            QVERIFY(page && page->isVisible());
            // The measuring waits until the page has its data, because filled rows are more likely
            // to reach past the sides than an empty page. The settle after it lays out what the
            // answers brought.
            QTRY_VERIFY(s.f.store->isIdle());
            s.settle();
            const QStringList over = overflowing(page);
            QVERIFY2(over.isEmpty(), qPrintable(section.id + u": "_s + over.join(u", "_s)));
            // Nothing of a page lies under the floating tab bar: its last control can be reached.
            if (!tabs->isWide())
                QVERIFY(page->geometry().bottom() < tabs->tabBar()->geometry().top());
            // In the wide layout the page gets what is left beside the side navigation and one
            // more pixel; in the narrow layout it has the full width of the window.
            QCOMPARE(page->width(), tabs->isWide() ? width - SideNav::navWidth - 1 : width);
        }
    }

    // The booking detail over the shell, at every width and for every role: each control it
    // offers is a named Tab stop; the business's actions only for a user who may act on the visit.
    void bookingDetailReachableByKeyboard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("role");
        for (int width : {1400, 900, 500}) {
            for (const char* role : {"owner", "administrator", "master", "other place"})
                QTest::addRow("%d, %s", width, role) << width << QString::fromLatin1(role);
        }
    }
    void bookingDetailReachableByKeyboard()
    {
        QFETCH(int, width);
        QFETCH(QString, role);
        const QByteArray salonRole = role == u"administrator" ? "admin" : role == u"master" ? "master" : "director";
        // A user of the "other place" is a director too, as the role falls through above, but of
        // p9 while the visit belongs to p1. This separates the right to act on a visit from the
        // role alone.
        const QByteArray place = role == u"other place" ? "p9" : "p1";
        const QByteArray me = "{\"salonRole\":\"" + salonRole + "\",\"providerId\":\"" + place + "\"}";
        Shell s(width, me.constData());
        // The visit starts 7200 seconds, two hours, after the fixture's present. It is made as a
        // pending request, and the next line turns it into a booked visit before the state is
        // sent.
        QJsonObject visit = request(u"d1"_s, s.f.clock.now().addSecs(7200), u"Клиент"_s);
        visit.insert(u"status"_s, u"booked"_s);
        visit.insert(u"clientPhone"_s, u"0700111222"_s);
        visit.insert(u"worker"_s, u"Мастер Один"_s);
        // The numbers agree with the service in the Shell's state: a price of 1000 less a discount
        // of 100 gives the final price of 900.
        visit.insert(u"promo"_s, QJsonObject{{u"code"_s, u"DEMO10"_s}, {u"discount"_s, 100}, {u"finalPrice"_s, 900}});
        s.f.state.insert(u"bookings"_s, QJsonArray{visit});
        s.f.state.insert(u"workers"_s, QJsonArray{QJsonObject{{u"id"_s, u"w1"_s}, {u"name"_s, u"Мастер Один"_s},
                                                              {u"phone"_s, u"0555123456"_s}, {u"providerId"_s, u"p1"_s}}});
        s.f.sync();
        s.settle();
        // The booking is dereferenced straight away, so the sync above must have brought d1 into
        // the store first.
        openBookingDetail(s.app->navigator(), *s.f.store, *s.f.store->bookingById(u"d1"_s));
        s.settle();
        QWidget* page = s.app->navigator()->top();
        QVERIFY(page && page->objectName() == u"BookingDetailScreen"_s);

        QStringList offered;
        QList<QWidget*> targets;
        // The names say which actions are offered, the widgets are what the Tab walk must reach;
        // both come from one pass, so they describe the same controls.
        for (DSPressable* p : page->findChildren<DSPressable*>()) {
            if (p->isVisibleTo(page) && p->isInteractive()) {
                targets << p;
                offered << p->objectName();
            }
        }
        const bool acts = role != u"other place";
        for (const char* name : {"arrived", "moveOrChange", "cancel", "promoApply", "promoDecline"})
            QCOMPARE(offered.contains(QString::fromLatin1(name)), acts);
        // Expected for every role, the user of another place included. It shows that the page did
        // load its controls when the business's actions are rightly absent.
        QVERIFY(offered.contains(u"call"_s));

        QApplication::setActiveWindow(s.app.get());
        page->setFocus();
        QList<QWidget*> stops;
        // Two rounds of the controls found plus some room for other stops: 6 controls give 18
        // presses. Each stop must have a name, even one that is not among the targets.
        for (int i = 0; i < 2 * int(targets.size()) + 6; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            QVERIFY2(!acc(stop)->text(QAccessible::Name).isEmpty(), stop->metaObject()->className());
            stops << stop;
        }
        for (QWidget* target : std::as_const(targets))
            QVERIFY2(reachedByTab(target, stops), qPrintable(target->objectName()));
    }

    // The workspace's own pages in their sections: at every width and for every work role, a
    // section the navigation offers opens its page, named as its screen, and every Tab stop on
    // the page is named.
    void workspacePagesReachable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("page");
        const std::pair<const char*, const char*> pages[] = {
            {"team", "TeamScreen"}, {"services", "SalonServicesScreen"}, {"payroll", "PayrollScreen"}};
        for (int width : {1400, 900, 860, 500}) {
            // These are the salonRole values themselves, which the test writes into the account
            // answer as they are, unlike the tables that use "owner" and "administrator".
            for (const char* role : {"director", "admin", "master"}) {
                for (const auto& [section, page] : pages)
                    QTest::addRow("%d, %s, %s", width, role, section)
                        << width << QString::fromLatin1(role) << QString::fromLatin1(section) << QString::fromLatin1(page);
            }
        }
    }
    // A section's page is first drawn for the switch's snapshot, before it is shown; the row
    // widgets its list makes then (the team's staff rows) still draw once it is shown.
    void rowWidgetsOfAPageFirstDrawnHiddenDraw()
    {
        ShellScreens screens;
        addStaffScreens(screens);
        Shell s(1280, R"({"salonRole":"director","providerId":"p1"})", screens);
        // Added after the Shell is built, because its constructor sets the state anew; the sync
        // then carries the worker to the store before the team page is opened.
        s.f.state.insert(u"workers"_s, QJsonArray{QJsonObject{{u"id"_s, u"w1"_s}, {u"name"_s, u"Анна"_s},
                                                              {u"providerId"_s, u"p1"_s}}});
        s.f.sync();
        s.settle();
        s.tabs()->selectSection(u"team"_s);
        s.settle();
        QWidget* page = s.tabs()->pageOf(u"team"_s);
        QVERIFY(page && page->isVisible());
        auto* list = page->findChild<DSList*>();
        QVERIFY(list);
        // A row without a widget yields null and is passed over. Counting the others lets the last
        // check fail if the list made no row widgets at all, where the loop alone would pass.
        int rows = 0;
        for (int row = 0; row < list->count(); ++row) {
            if (QWidget* w = list->widgetForRow(row)) {
                ++rows;
                // A widget whose updates are switched off still counts as visible but paints
                // nothing, so both conditions are needed to say that a row draws.
                QVERIFY2(w->isVisible() && w->updatesEnabled(), qPrintable(QString::number(row)));
            }
        }
        QVERIFY(rows > 0);
    }

    void workspacePagesReachable()
    {
        QFETCH(int, width);
        QFETCH(QString, role);
        QFETCH(QString, section);
        QFETCH(QString, page);
        ShellScreens screens;
        addStaffScreens(screens);
        const QByteArray me = "{\"salonRole\":\"" + role.toLatin1() + "\",\"providerId\":\"p1\"}";
        Shell s(width, me.constData(), screens);
        // The constructor signed in with the default account. This second sign-in returns the same
        // role and place as the account answer, so the two sources agree on what the user may do.
        s.f.signIn(QByteArray(R"({"phone":"0555123456","name":"Айгуль","salonRole":")" + role.toLatin1() +
                              R"(","providerId":"p1"})")
                       .constData());
        s.settle();
        RootTabs* tabs = s.tabs();
        QVERIFY(tabs);
        bool offered = false;
        for (const SectionInfo& info : sectionsFor(SectionRules::of(*s.f.store), width))
            offered = offered || info.id == section;
        // Narrow windows and users without the right reach these pages from the profile instead.
        QCOMPARE(offered, width >= 900 && role != u"master");
        // For these rows the comparison above was the whole test. For example, 860 with a director
        // and 1400 with a master both end here, while 900 with an admin goes on to open the page.
        if (!offered)
            return;
        tabs->selectSection(section);
        s.settle();
        QWidget* shown = tabs->pageOf(section);
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), page);
        QApplication::setActiveWindow(s.app.get());
        shown->setFocus();
        // Counts the stops that lie inside the page. Names are checked on all 30 stops, but
        // without this count the walk could pass while the focus stayed outside the page.
        int inside = 0;
        for (int i = 0; i < 30; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            QVERIFY2(!acc(stop)->text(QAccessible::Name).isEmpty(), stop->metaObject()->className());
            inside += shown->isAncestorOf(stop);
        }
        QVERIFY(inside > 0);
    }

    // The pages of the sections, as the app builds them: at every width and for every role that has
    // the section, each control the page shows is a named Tab stop with the focus ring. A row per
    // section and role; every width of the table.
    void sectionPagesReachableByKeyboard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("section");
        const QList<std::pair<const char*, const char*>> pages{
            {"clients", "owner"}, {"clients", "administrator"}, {"clients", "master"},
            {"reports", "owner"}, {"reports", "administrator"}, {"reports", "master"},
        };
        for (int width : {1400, 900, 500}) {
            // The pairs name the section first, while the values of a row must follow the order in
            // which the columns were added: width, role, section.
            for (const auto& [section, role] : pages)
                QTest::addRow("%s, %d, %s", section, width, role)
                    << width << QString::fromLatin1(role) << QString::fromLatin1(section);
        }
    }
    void sectionPagesReachableByKeyboard()
    {
        QFETCH(int, width);
        QFETCH(QString, role);
        QFETCH(QString, section);
        const QByteArray salonRole = role == u"administrator" ? "admin" : role == u"master" ? "master" : "director";
        const QByteArray me = "{\"salonRole\":\"" + salonRole + "\",\"providerId\":\"p1\"}";
        ShellScreens screens;
        addFeatureScreens(screens);
        Shell s(width, me.constData(), screens);
        RootTabs* tabs = s.tabs();
        QVERIFY(tabs);
        const QList<SectionInfo> sections = sectionsFor(SectionRules::of(*s.f.store), width);
        qsizetype index = -1;
        for (qsizetype i = 0; i < sections.size(); ++i)
            if (sections.at(i).id == section)
                index = i;
        // The position is needed for the tab bar, whose tabs stand in the order of this list. The
        // check also shows that the role has the section at this width, and it stops the test
        // before -1 is used as an index.
        QVERIFY(index >= 0);
        if (isWideLayout(width))
            tabs->selectSection(section);
        else
            tabs->tabBar()->tabs().at(index)->activate();
        s.settle();
        QWidget* page = tabs->pageOf(section);
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QList<QWidget*> targets;
        // Wider than in the other page tests: any shown and enabled widget that can take the focus
        // becomes a target, not just the kit's pressables. A scroll area or an input field that
        // Tab cannot reach is found this way too.
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(page) || w->focusPolicy() == Qt::NoFocus || !w->isEnabled())
                continue;
            // A pressable that is not interactive at the moment is not expected among the Tab
            // stops.
            if (auto* p = qobject_cast<DSPressable*>(w); p && !p->isInteractive())
                continue;
            targets << w;
        }
        QVERIFY(!targets.isEmpty());
        QApplication::setActiveWindow(s.app.get());
        s.app->setFocus();
        QList<QWidget*> stops;
        // The walk starts at the frame, so it passes through the navigation as well, and the
        // length leaves room for that: 10 targets give 70 presses.
        for (int i = 0; i < 4 * int(targets.size()) + 30; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            QVERIFY2(!acc(stop)->text(QAccessible::Name).isEmpty(), stop->metaObject()->className());
            // This covers the kit's controls outside the page too, such as the rows of the
            // navigation, since no stop is filtered out here.
            if (auto* p = qobject_cast<DSPressable*>(stop))
                QVERIFY2(p->showsFocusRing(), p->metaObject()->className());
            stops << stop;
        }
        for (QWidget* target : std::as_const(targets))
            QVERIFY2(reachedByTab(target, stops), qPrintable(target->objectName() + u' ' + QString::fromLatin1(target->metaObject()->className())));
    }

    // The sections' own pages, at every width and for every role: each control of the profile page
    // (and, for a client on the desktop, of the business-only gate with its work card) is a named
    // Tab stop.
    void pagesReachableByKeyboard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("page");
        for (int width : {1400, 900, 500}) {
            // The role is a plain character pointer, so the string_view makes the comparison look
            // at the text and not at the addresses.
            for (const char* role : {"owner", "administrator", "master", "client"})
                QTest::addRow("%d, %s", width, role)
                    << width << QString::fromLatin1(role) << (role == std::string_view("client") ? u"gate"_s : u"profile"_s);
        }
    }
    void pagesReachableByKeyboard()
    {
        QFETCH(int, width);
        QFETCH(QString, role);
        QFETCH(QString, page);
        const QByteArray salonRole = role == u"administrator" ? "admin" : role == u"master" ? "master" : "director";
        const QByteArray me = page == u"gate" ? QByteArray("{\"providerId\":\"p1\"}")
                                             : "{\"salonRole\":\"" + salonRole + "\",\"providerId\":\"p1\"}";
        ShellScreens screens;
        addProfileScreens(screens);
        Shell s(width, me.constData(), screens);
        QWidget* root = nullptr;
        if (page == u"gate") {
            s.f.signIn(R"({"phone":"0555123456","name":"Айгуль"})");
            s.settle();
            root = qobject_cast<SalonOnlyGate*>(s.app->root());
            QVERIFY(root);
            // Makes sure that the work card is on the gate, so its controls are among those
            // collected below.
            QVERIFY(root->findChild<QWidget*>(u"WorkSection"_s));
        } else {
            RootTabs* tabs = s.tabs();
            QVERIFY(tabs);
            if (tabs->isWide()) {
                tabs->selectSection(u"profile"_s);
            } else {
                const QList<SectionInfo> sections = sectionsFor(SectionRules::of(*s.f.store), width);
                for (int i = 0; i < sections.size(); ++i) {
                    if (sections.at(i).id == u"profile")
                        tabs->selectTab(i);
                }
            }
            s.settle();
            root = tabs->pageOf(u"profile"_s);
            QVERIFY(root);
            QCOMPARE(root->objectName(), u"ProfileScreen"_s);
        }
        QList<QWidget*> targets;
        for (DSPressable* p : root->findChildren<DSPressable*>()) {
            if (p->isVisibleTo(root) && p->isInteractive())
                targets << p;
        }
        // The language control is found by its object name and added whole, because the focus may
        // land on a part inside it. The final check therefore accepts a stop that is a descendant
        // of a target.
        for (QWidget* w : root->findChildren<QWidget*>(u"language"_s))
            targets << w;
        QVERIFY(!targets.isEmpty());
        QApplication::setActiveWindow(s.app.get());
        s.app->setFocus();
        QList<QWidget*> stops;
        for (int i = 0; i < 4 * int(targets.size()) + 20; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            QVERIFY2(!acc(stop)->text(QAccessible::Name).isEmpty(), stop->metaObject()->className());
            stops << stop;
        }
        for (QWidget* target : std::as_const(targets)) {
            const bool reached = reachedByTab(target, stops) || std::any_of(stops.begin(), stops.end(), [target](QWidget* w) {
                return target->isAncestorOf(w);
            });
            QVERIFY2(reached, qPrintable(target->objectName() + u' ' + acc(target)->text(QAccessible::Name)));
        }
    }

    // Each feature's pages, at every width and for every role that has them: every control shown
    // is a Tab stop with a name, and the kit's controls show their focus ring when reached.
    void featurePagesReachableByKeyboard_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("role");
        // Sets the page up once it is shown (a side of a choice, say); may be empty.
        QTest::addColumn<ShellStep>("setUp");
        // An empty function; the test checks for it before the call, so rows without a special
        // set-up just show the page.
        const ShellStep none;
        // Expects the chats page to be open already, which holds because the test chooses the
        // section before it runs the step. The answers are registered before the sync and the
        // switch to the team side, so they are in place when asked for.
        const ShellStep teamSide = [](Shell& s) {
            // The organization id o1 in this answer is the one in the path of the messages below;
            // if they differ, the team side finds no messages there.
            s.f.server.on("GET", "/v2/me").always(FakeReply::json(obj(
                R"({"workplaces":[{"role":"owner","current":true,"organizationId":"o1","teamChat":true}]})")));
            s.f.answer("GET", "/v2/organizations/o1/team-messages", R"(200 [{"mine":false,"name":"Анна","text":"Привет"}])");
            s.f.sync();
            auto* chats = qobject_cast<ChatsScreen*>(s.tabs()->pageOf(u"chats"_s));
            chats->chooseTeam(true);
            QVERIFY(chats->teamChat());
        };
        for (int width : {1400, 900, 500}) {
            for (const char* role : {"director", "master"})
                QTest::addRow("chats, %d, %s", width, role) << u"chats"_s << width << QString::fromLatin1(role) << none;
            QTest::addRow("chats, team side, %d", width) << u"chats"_s << width << u"director"_s << teamSide;
            for (const char* role : {"director", "admin", "master"})
                QTest::addRow("schedule, %d, %s", width, role) << u"schedule"_s << width << QString::fromLatin1(role) << none;
        }
    }
    void featurePagesReachableByKeyboard()
    {
        QFETCH(QString, section);
        QFETCH(int, width);
        QFETCH(QString, role);
        QFETCH(ShellStep, setUp);
        ShellScreens screens;
        addFeatureScreens(screens);
        const QByteArray me = "{\"salonRole\":\"" + role.toLatin1() + "\",\"providerId\":\"p1\"}";
        Shell s(width, me.constData(), screens);
        // Something to show on every page: a client with a booking and a conversation.
        s.f.state.insert(u"bookings"_s, QJsonArray{request(u"b1"_s, s.f.clock.now().addDays(1), u"Нурлан"_s)});
        // The conversations are kept by place, so the key p1 must be the place of the signed-in
        // user for the message to show on the page.
        s.f.state.insert(u"chats"_s, obj(R"({"p1":[{"id":"m1","senderRole":"client","clientPhone":"0700000001",
                                                     "clientName":"Нурлан","text":"Здравствуйте","time":"2025-03-05T03:00:00Z"}]})"));
        s.f.sync();
        RootTabs* tabs = s.tabs();
        QVERIFY(tabs);
        if (isWideLayout(width)) {
            tabs->selectSection(section);
        } else {
            const QList<SectionInfo> sections = sectionsFor(SectionRules::of(*s.f.store), width);
            int index = -1;
            for (int i = 0; i < sections.size(); ++i)
                index = sections.at(i).id == section ? i : index;
            QVERIFY(index >= 0);
            tabs->selectTab(index);
        }
        s.settle();
        if (setUp)
            setUp(s);
        // The step may have swapped a part of the page, so the layout is finished before the
        // controls are collected; otherwise the targets could be those of the side just left.
        s.settle();
        QWidget* page = tabs->pageOf(section);
        QVERIFY(page && page->isVisible());
        QList<QWidget*> targets;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || !w->isEnabled())
                continue;
            // The demand is limited to pressables, input lines and scroll areas; another widget
            // that accepts the focus is not required to be reached.
            if (qobject_cast<DSPressable*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractScrollArea*>(w))
                targets << w;
        }
        QVERIFY(!targets.isEmpty());
        QApplication::setActiveWindow(s.app.get());
        s.app->setFocus();
        QList<QWidget*> stops;
        for (int i = 0; i < 4 * int(targets.size()) + 20; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            stops << stop;
            // A stop outside the page is still recorded, so the walk can be judged as a whole, but
            // its name and focus ring are not tested here.
            if (!page->isAncestorOf(stop))
                continue;
            const QString name = acc(stop)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), stop->metaObject()->className());
            if (auto* p = qobject_cast<DSPressable*>(stop))
                QVERIFY2(p->showsFocusRing(), qPrintable(name));
        }
        for (QWidget* target : std::as_const(targets))
            QVERIFY2(reachedByTab(target, stops), qPrintable(target->objectName() + u' ' + acc(target)->text(QAccessible::Name)));
    }

    // Arrow keys move between the tabs (left, right) or the side rows (up, down), wrapping; Enter
    // and Space open the one focused.
    void navigationKeys_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("tab bar") << 500;
        QTest::addRow("side navigation") << 1280;
    }
    void navigationKeys()
    {
        QFETCH(int, width);
        Shell s(width);
        RootTabs* tabs = s.tabs();
        const bool wide = isWideLayout(width);
        QList<DSPressable*> items;
        if (wide) {
            // A row that has been replaced stays a child, hidden, until the event loop deletes it,
            // as sideNavRowsGoAfterTheirTap shows. Skipping hidden rows keeps the items in step
            // with the sections.
            for (DSPressable* row : tabs->sideNav()->rowGroup()->findChildren<DSPressable*>()) {
                if (!row->isHidden())
                    items << row;
            }
        } else {
            items = tabs->tabBar()->tabs();
        }
        const QList<SectionInfo> sections = sectionsFor(SectionRules::of(*s.f.store), width);
        // From here on a position in items is taken as the same position in sections, so the two
        // lists must be equally long.
        QCOMPARE(items.size(), sections.size());
        const Qt::Key next = wide ? Qt::Key_Down : Qt::Key_Right;
        const Qt::Key back = wide ? Qt::Key_Up : Qt::Key_Left;
        QApplication::setActiveWindow(s.app.get());
        items.first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(items.first(), next);
        QVERIFY(items.at(1)->hasFocus());
        QVERIFY(items.at(1)->showsFocusRing());
        QTest::keyClick(items.at(1), back);
        QVERIFY(items.first()->hasFocus());
        // The focus is on the first item again, so one more step back has to wrap to the last.
        QTest::keyClick(items.first(), back);
        QVERIFY(items.last()->hasFocus());
        // Arrow keys move the focus alone: the section is still the first one, although the last
        // item has the focus. It changes when Return is pressed.
        QCOMPARE(tabs->currentId(), sections.first().id);
        QTest::keyClick(items.last(), Qt::Key_Return);
        s.settle();
        QCOMPARE(tabs->currentId(), sections.last().id);
        // The tab bar is asked for its tabs again after the section changed, so the test does not
        // depend on the earlier pointers staying valid.
        items = wide ? items : tabs->tabBar()->tabs();
        items.at(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(items.at(1), Qt::Key_Space);
        s.settle();
        QCOMPARE(tabs->currentId(), sections.at(1).id);
        QAccessibleInterface* item = acc(items.at(1));
        QVERIFY(item->state().selected);
        QCOMPARE(item->role(), wide ? QAccessible::Button : QAccessible::PageTab);
    }

    // The group heading is read just before its own rows, and the avatar beside the user's name is
    // not read as a second name.
    void sideNavReadingOrder()
    {
        // The navigation is tested alone, without an app around it, so choosing a row has nothing
        // to do and the callback is empty.
        SideNav nav([](const QString&) {});
        // The last two entries are marked as belonging to the group, and that is where the heading
        // has to be read. The 2 on the first entry becomes part of its name, "Расписание, 2",
        // while a zero is not spoken.
        nav.setEntries({{u"schedule"_s, u"schedule"_s, u"Расписание"_s, 2},
                        {u"chats"_s, u"chat"_s, u"Чаты"_s},
                        {u"services"_s, u"content_cut"_s, u"Услуги"_s, 0, true},
                        {u"team"_s, u"groups"_s, u"Команда"_s, 0, true}},
                       u"schedule"_s);
        nav.setGroupHeader(u"Салон"_s);
        nav.setFooter(u"Айгуль Асанова"_s, false);
        nav.resize(SideNav::navWidth, 700);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QStringList order;
        walk(acc(nav.rowGroup()), [&](QAccessibleInterface* a) { order << a->text(QAccessible::Name); });
        QCOMPARE(order, (QStringList{u"Расписание, 2"_s, u"Чаты"_s, u"САЛОН"_s, u"Услуги"_s, u"Команда"_s}));
        // Counts over the whole navigation and not just its rows, because the footer lies outside
        // the row group. An avatar with the same name would make it 2.
        int named = 0;
        walk(acc(&nav), [&](QAccessibleInterface* a) { named += a->text(QAccessible::Name) == u"Айгуль Асанова"; });
        QCOMPARE(named, 1);
    }

    void rootSwitchPopsPagesOnlyOnSignIn()
    {
        Shell s;
        QCOMPARE(s.app->rootKey(), u"app-true"_s);
        QVERIFY(s.tabs());
        // The depth counts pages pushed over the root and not the root itself, so one push gives 1
        // and the home state is 0.
        s.app->navigator()->push(new QWidget);
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 1);
        // Locked workspace: another key, the page stays.
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review"})");
        s.f.sync();
        s.settle();
        // The access state becomes part of the key. The key changes, so the root is replaced,
        // while the pushed page must survive because the user is still signed in.
        QCOMPARE(s.app->rootKey(), u"locked-pending_review"_s);
        QCOMPARE(s.app->navigator()->depth(), 1);
        // Sign-out: every page goes.
        s.f.store->signOut();
        s.settle();
        QCOMPARE(s.app->rootKey(), u"login"_s);
        QCOMPARE(s.app->navigator()->depth(), 0);
    }

    void languageKeepsRootAndSetsFlagsFirst()
    {
        Shell s;
        QWidget* root = s.app->root();
        // Both flags start at the opposite of the expected value. If the refresh never came, or
        // came before the globals were set, the comparisons would fail.
        bool flagAtRefresh = true;
        bool darkAtRefresh = false;
        // The root serves as the context of the connection: had it been destroyed and replaced,
        // the lambda would no longer run.
        connect(s.app.get(), &UlvoApp::uiRefresh, root, [&] {
            flagAtRefresh = isRussian;
            darkAtRefresh = isDark;
        });
        s.f.store->setLanguage(false);
        // No event is processed in between, so the refresh must be sent from within setLanguage
        // itself and not from a later turn of the loop.
        QCOMPARE(flagAtRefresh, false);
        s.f.store->setTheme(ThemeMode::dark);
        s.settle();
        QVERIFY(darkAtRefresh);
        QCOMPARE(s.app->root(), root);
        QCOMPARE(s.tabs()->sideNav()->rowTexts().first(), u"Schedule"_s);
        // Language and theme are read through globals that outlive this Shell, so they are put
        // back for the tests that follow.
        s.f.store->setTheme(ThemeMode::light);
        s.f.store->setLanguage(true);
    }

    // Pages render on the changes they show; a hidden page renders once when it is shown again.
    void pagesRenderOnTheirChanges_data()
    {
        QTest::addColumn<ShellStep>("step");
        QTest::addColumn<int>("shownRenders");
        QTest::addColumn<int>("hiddenRendersOnShow");

        // The schedule page also listens to the passing of time, which a sync without news
        // reports, so it renders once; the chats page has no such interest.
        QTest::newRow("a pass that changed nothing: the clock page only")
            << ShellStep([](Shell& s) { s.f.sync(); }) << 1 << 0;
        QTest::newRow("a booking: the schedule")
            << ShellStep([](Shell& s) {
                   QJsonObject state = s.f.state;
                   state.insert(u"bookings"_s, QJsonArray{request(u"b9"_s, s.f.clock.now().addDays(1), u"Нурлан"_s)});
                   s.f.state = state;
                   s.f.sync();
               })
            << 1 << 0;
        QTest::newRow("a message: the hidden chats page, when shown")
            << ShellStep([](Shell& s) {
                   QJsonObject state = s.f.state;
                   state.insert(u"chats"_s, obj(R"({"p1":[{"id":"m1","senderRole":"client","text":"Здравствуйте",
                                                           "time":"2025-03-05T03:00:00Z"}]})"));
                   s.f.state = state;
                   s.f.sync();
               })
            << 0 << 1;
        // Language is in neither page's set of changes, yet both have to render, since every text
        // on them may differ.
        QTest::newRow("language: both, the hidden one when shown")
            << ShellStep([](Shell& s) { s.f.store->setLanguage(false); }) << 1 << 1;
        // Neither page listens to staff. The shown count of 0 also says that a pass with news does
        // not report the passing of time on top, or the schedule would render as in the first row.
        QTest::newRow("staff: neither")
            << ShellStep([](Shell& s) {
                   QJsonObject state = s.f.state;
                   state.insert(u"workers"_s, QJsonArray{obj(R"({"id":"w1","name":"Анна","providerId":"p1"})")});
                   s.f.state = state;
                   s.f.sync();
               })
            << 0 << 0;
    }

    void pagesRenderOnTheirChanges()
    {
        QFETCH(ShellStep, step);
        QFETCH(int, shownRenders);
        QFETCH(int, hiddenRendersOnShow);
        // The counters are declared before the Shell, so they outlive the pages that write to
        // them.
        int schedule = 0;
        int chats = 0;
        ShellScreens screens;
        screens.schedule = [&](UlvoApp& app) {
            auto* page = new QWidget;
            ui::refreshOn(app, page, Change::bookings | Change::timePassed, std::function<void()>([&] { ++schedule; }));
            return page;
        };
        screens.chats = [&](UlvoApp& app) {
            auto* page = new QWidget;
            ui::refreshOn(app, page, Change::chats, std::function<void()>([&] { ++chats; }));
            return page;
        };
        Shell s(1280, nullptr, screens);
        RootTabs* tabs = s.tabs();
        // Opening chats once builds the page, and going back leaves it hidden; without this its
        // first build would be counted as a render after the step.
        tabs->selectSection(u"chats"_s);
        tabs->selectSection(u"schedule"_s);
        s.settle();
        QVERIFY(tabs->pageOf(u"chats"_s) && !tabs->pageOf(u"chats"_s)->isVisible());
        QTRY_VERIFY(s.f.store->isIdle());
        // Drops the renders made while the pages were built and first filled, so that what is
        // counted from here belongs to the step.
        schedule = chats = 0;

        step(s);
        QTRY_VERIFY(s.f.store->isIdle());
        s.settle();
        QCOMPARE(schedule, shownRenders);
        // Checked before the section is opened: a hidden page must put its render off, not make it
        // at once and again when shown.
        QCOMPARE(chats, 0);
        tabs->selectSection(u"chats"_s);
        s.settle();
        QCOMPARE(chats, hiddenRendersOnShow);
        // Shown again with nothing new: no render.
        tabs->selectSection(u"schedule"_s);
        tabs->selectSection(u"chats"_s);
        s.settle();
        QCOMPARE(chats, hiddenRendersOnShow);
        s.f.store->setLanguage(true);
    }

    void systemThemeMode()
    {
        // The second argument is the system's own setting. It decides in system mode and is
        // ignored for a fixed theme, which is why those two rows pass the opposite value.
        QCOMPARE(UlvoApp::darkFor(int(ThemeMode::system), true), true);
        QCOMPARE(UlvoApp::darkFor(int(ThemeMode::system), false), false);
        QCOMPARE(UlvoApp::darkFor(int(ThemeMode::light), true), false);
        QCOMPARE(UlvoApp::darkFor(int(ThemeMode::dark), false), true);
    }

    void tabSwitchingKeepsPagesAlive()
    {
        Shell s(420);
        RootTabs* tabs = s.tabs();
        QVERIFY(tabs->tabBar()->isVisible());
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        // Turns null if the page is deleted, so a page rebuilt in its place cannot be mistaken for
        // the first one.
        QPointer<QWidget> schedule = tabs->pageOf(u"schedule"_s);
        // Director: Schedule, Clients, Reports, Chats, Profile.
        QCOMPARE(tabs->tabBar()->destinations().size(), 5);
        // A real click in the middle of the fourth destination; counting from 0, index 3 is Chats
        // in the order given above.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->destinationRect(3).center());
        s.settle();
        QCOMPARE(tabs->currentId(), u"chats"_s);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->destinationRect(0).center());
        s.settle();
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        QVERIFY(schedule);
        QCOMPARE(tabs->pageOf(u"schedule"_s), schedule.data());
        // Each of the two is listed once although the schedule was shown twice, and the sections
        // that were not opened are missing: pages are built on first use and then kept.
        QCOMPARE(s.built, (QList<QString>{u"schedule"_s, u"chats"_s}));
        // Widening shows the side navigation on the section chosen in the tab bar; pages survive.
        tabs->selectTab(3);
        s.settle();
        // The smallest width with the side navigation, so the change of layout happens right at
        // its border.
        s.app->resize(900, 820);
        s.settle();
        QVERIFY(tabs->sideNav()->isVisible());
        QVERIFY(!tabs->tabBar()->isVisible());
        QCOMPARE(tabs->currentId(), u"chats"_s);
        tabs->selectSection(u"schedule"_s);
        s.settle();
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        QCOMPARE(tabs->pageOf(u"schedule"_s), schedule.data());
        QCOMPARE(s.built.size(), 2);
    }

    // A section chosen in the side navigation fades in as it is painted live: the choice itself
    // paints neither the page it shows nor the one it leaves (no pictures of them are taken).
    void sectionFadePaintsNoPictures()
    {
        // Counts its paint events and draws nothing. The counter is owned by the test and must
        // outlive the page.
        struct Counted : QWidget {
            int* paints;
            explicit Counted(int* p) : paints(p) {}
            void paintEvent(QPaintEvent*) override { ++*paints; }
        };
        int schedulePaints = 0, clientPaints = 0;
        ShellScreens screens;
        screens.schedule = [&](UlvoApp&) { return new Counted(&schedulePaints); };
        screens.clients = [&](UlvoApp&) { return new Counted(&clientPaints); };
        Shell s(1280, nullptr, screens);
        RootTabs* tabs = s.tabs();
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        QVERIFY(schedulePaints > 0);
        const int shownPaints = schedulePaints;
        tabs->selectSection(u"clients"_s);
        // The event loop has not run since the choice, so a paint counted here would have been
        // made inside selectSection itself, as taking a picture of a page does.
        QVERIFY(tabs->isAnimating());
        QCOMPARE(schedulePaints, shownPaints);
        QCOMPARE(clientPaints, 0);
        // Once the loop runs, the new page is painted in the ordinary way while it fades in.
        QTRY_VERIFY(clientPaints > 0);
        s.settle();
        QVERIFY(tabs->pageOf(u"clients"_s)->isVisible());
        QVERIFY(!tabs->pageOf(u"schedule"_s)->isVisible());
    }

    void withdrawnRightKeepsMemory()
    {
        Shell s(1280);
        RootTabs* tabs = s.tabs();
        tabs->selectSection(u"reports"_s);
        QCOMPARE(tabs->currentId(), u"reports"_s);
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1","permissions":{"reports":false}})");
        s.f.sync();
        s.settle();
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        // The fallback to the schedule is caused by the lost right and not by a choice of the
        // user, so it must not overwrite the memory. That memory brings the reports back when the
        // right returns.
        QCOMPARE(tabs->rememberedSection(), u"reports"_s);
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1"})");
        s.f.sync();
        s.settle();
        QCOMPARE(tabs->currentId(), u"reports"_s);
    }

    void sideNavBadgesAndOffline()
    {
        Shell s(1280);
        const QDateTime now = s.f.clock.now();
        s.f.state.insert(u"bookings"_s, QJsonArray{request(u"a"_s, now.addDays(1), u"Аня"_s),
                                                   request(u"b"_s, now.addDays(2), u"Вика"_s),
                                                   request(u"c"_s, now.addDays(3), u"Оля"_s)});
        s.f.sync();
        s.settle();
        SideNav* nav = s.tabs()->sideNav();
        QCOMPARE(nav->rowTexts().first(), u"Расписание, 3"_s);
        QVERIFY(!nav->offlineShown());
        // The next state request fails at the connection, and the navigation has to report missing
        // internet.
        s.f.answer("GET", "/state", "drop");
        s.f.sync();
        s.settle();
        QVERIFY(nav->offlineShown());
        QCOMPARE(nav->offlineText(), u"Нет интернета"_s);
        // A state over the cap: the words say why nothing is new.
        s.f.server.on("GET", "/state").handle([&](const RecordedRequest&) { return FakeReply::json(s.f.state); });
        // The state answer is held to 64 bytes, which the JSON with three bookings far exceeds,
        // while the other cap keeps its default. The server does answer this time, so the text
        // must differ from the one for a lost connection.
        s.f.store->api().setSizeCaps(64, Api::defaultCap);
        s.f.sync();
        s.settle();
        QVERIFY(nav->offlineShown());
        QCOMPARE(nav->offlineText(), u"Не обновлено: данных слишком много"_s);
        // A failed refresh leaves the last good data in place: the count is still 3 after the
        // dropped answer and the refused one.
        QCOMPARE(nav->rowTexts().first(), u"Расписание, 3"_s);
    }

    // A row's tap that brings other entries does not delete the row under itself: it goes at the
    // next turn of the loop, hidden and out of the list at once.
    void sideNavRowsGoAfterTheirTap()
    {
        const QList<ShellEntry> first{{u"a"_s, u"schedule"_s, u"Расписание"_s}, {u"b"_s, u"people"_s, u"Клиенты"_s}};
        const QList<ShellEntry> second{{u"c"_s, u"chat"_s, u"Чаты"_s}};
        // The callback needs the very navigation it is passed to, so it goes through a pointer
        // that is filled in once nav exists and before a row can be tapped.
        SideNav* navPtr = nullptr;
        QStringList selected;
        SideNav nav([&](const QString& id) {
            selected << id;
            navPtr->setEntries(second, u"c"_s);
        });
        navPtr = &nav;
        nav.setEntries(first, u"a"_s);
        nav.show();
        // The second row. value() yields null when there are fewer rows, so the next check fails
        // cleanly where an index would be out of range.
        QPointer<QWidget> tapped = nav.findChildren<DSPressable*>().value(1);
        QVERIFY(tapped);
        QCOMPARE(static_cast<DSPressable*>(tapped.data())->accessibleText(), u"Клиенты"_s);
        // Runs the callback, which replaces the entries while the tapped row's own method is still
        // on the call stack. Deleting the row at that moment would pull the object away under its
        // running code.
        static_cast<DSPressable*>(tapped.data())->activate();
        QCOMPARE(selected, QStringList{u"b"_s});
        QVERIFY(tapped);
        QVERIFY(tapped->isHidden());
        QCOMPARE(nav.rowTexts(), QStringList{u"Чаты"_s});
        // Deferred deletions wait for a return to the event loop, which does not happen inside a
        // test function, so they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tapped);
    }

    // A long place name in the header ends in an ellipsis inside the navigation and reads whole.
    void sideNavLongNameElides()
    {
        SideNav nav([](const QString&) {});
        const QString name = u"Салон красоты и здоровья «Айгуль Асанова» на проспекте Чуй, 120"_s;
        nav.setHeader(name, u"Салон"_s);
        nav.resize(SideNav::navWidth, 600);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        auto* title = nav.findChild<DSText*>(u"navTitle"_s);
        QVERIFY(title);
        QVERIFY(title->isElided());
        // 0x2026 is the ellipsis character. text() gives the shortened line as it is drawn, while
        // accessibleText() must still return the full name.
        QVERIFY(title->text().endsWith(QChar(0x2026)));
        QVERIFY(title->geometry().right() < SideNav::navWidth);
        // Measures the shortened text in the label's own font: an ellipsis alone does not prove
        // that the line fits the label.
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= title->width());
        QCOMPARE(title->accessibleText(), name);
    }

    void noticeTurns()
    {
        Shell s(1280);
        BottomNoticeSlot* slot = s.tabs()->slot();
        QVERIFY(!slot->content());
        // Three notices are posted in a row, so the first takes the slot and the others wait. The
        // first two differ in kind alone, which makes the colour the way to tell their cards
        // apart.
        s.f.store->postNotice(AppNotice(NoticeKind::success, u"event_available"_s, u"Один"_s, u"первый"_s));
        s.f.store->postNotice(AppNotice(NoticeKind::warning, u"event_busy"_s, u"Один"_s, u"первый"_s));
        s.f.store->postNotice(AppNotice(NoticeKind::info, u"info"_s, u"Три"_s, u"третий"_s));
        s.settle();
        auto* card = qobject_cast<NoticeCard*>(slot->content());
        QVERIFY(card);
        QCOMPARE(card->color(), DS::green());
        // After 6 seconds the next one, equal texts and all, is a new card.
        s.f.clock.advance(6000);
        s.settle();
        auto* second = qobject_cast<NoticeCard*>(slot->content());
        QVERIFY(second && second != card);
        QCOMPARE(second->color(), DS::red());
        // The cross dismisses it; the third takes the slot.
        QTest::mouseClick(second->closeButton(), Qt::LeftButton);
        s.settle();
        auto* third = qobject_cast<NoticeCard*>(slot->content());
        QVERIFY(third);
        QCOMPARE(third->title(), u"Три"_s);
        // A notice's time runs from when it takes the slot. The third was posted at the start, was
        // still shown after 6 seconds, and goes after 12.
        s.f.clock.advance(6000);
        s.settle();
        QVERIFY(!slot->content());
    }

    void bannerTakesTheSlot()
    {
        Shell s(420);
        const QDateTime now = s.f.clock.now();
        s.f.state.insert(u"bookings"_s, QJsonArray{request(u"a"_s, now.addDays(1), u"Аня"_s)});
        s.f.sync();
        s.settle();
        RootTabs* tabs = s.tabs();
        auto* banner = qobject_cast<RequestBanner*>(tabs->slot()->content());
        QVERIFY(banner);
        QCOMPARE(banner->title(), u"Новая заявка"_s);
        // The text ends with the time of the visit, which is left out of the comparison; the
        // client and the service title come from the booking and the state.
        QVERIFY(banner->text().startsWith(u"Аня · Стрижка · "_s));
        // At this width the floating tab bar lies at the foot of the window, and the banner has to
        // sit above it.
        QCOMPARE(tabs->slot()->bottomOffset(), 96);
        // A notice posted under the banner runs out unseen.
        s.f.store->postNotice(AppNotice(NoticeKind::info, u"info"_s, u"Скрыто"_s, QString()));
        s.settle();
        QCOMPARE(tabs->slot()->content(), banner);
        s.f.clock.advance(6000);
        // The notice's time ran although the banner held the slot, so it will not appear late once
        // the banner goes.
        QVERIFY(!s.f.store->notice());
        // A second request: the count, the delay form kept while the banner stays.
        banner->showDelayChoices();
        QJsonArray two = s.f.state.value(u"bookings"_s).toArray();
        two.append(request(u"b"_s, now.addDays(2), u"Вика"_s));
        s.f.state.insert(u"bookings"_s, two);
        s.f.sync();
        s.settle();
        // The same widget with new words. Because the banner is updated and not replaced, the
        // delay form that the user opened is still there.
        QCOMPARE(tabs->slot()->content(), banner);
        QCOMPARE(banner->title(), u"Новые заявки: 2"_s);
        QVERIFY(banner->delayShown());
        // "3 hours" hides it for 180 minutes.
        banner->delayButtons().at(2)->activate();
        s.settle();
        QVERIFY(!tabs->slot()->content());
        QVERIFY(s.f.store->requestsSnoozed());
        // 180 * 60 * 1000 is 10,800,000 milliseconds, which an int holds. Advancing the fixture's
        // clock makes the delay pass without waiting.
        s.f.clock.advance(180 * 60 * 1000);
        s.settle();
        auto* back = qobject_cast<RequestBanner*>(tabs->slot()->content());
        QVERIFY(back);
        // A banner that comes back after a delay starts on its first face, without the choices of
        // the earlier one.
        QVERIFY(!back->delayShown());
        // Show from the Chats tab: requests seen, the schedule tab.
        tabs->selectTab(3);
        s.settle();
        back->showButton()->activate();
        s.settle();
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        // The requests are still unanswered; the banner is gone because showing them marks them as
        // seen.
        QVERIFY(!tabs->slot()->content());
    }

    // The request banner floats over the page's foot: Tab reaches the page's controls before it
    // (after the side navigation), and every control reached shows clear of it while the page can
    // scroll that far.
    void requestBannerStaysClearOfThePage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("420") << 420;
        QTest::addRow("1280") << 1280;
    }
    void requestBannerStaysClearOfThePage()
    {
        QFETCH(int, width);
        ShellScreens screens;
        screens.schedule = [](UlvoApp&) {
            auto* page = new DSPage;
            for (int i = 0; i < 24; ++i)
                page->addBlock(new DSButton(u"Кнопка "_s + QString::number(i), [] {}));
            return page;
        };
        Shell s(width, nullptr, screens);
        const QDateTime now = s.f.clock.now();
        s.f.state.insert(u"bookings"_s, QJsonArray{request(u"a"_s, now.addDays(1), u"Аня"_s)});
        s.f.sync();
        s.settle();
        RootTabs* tabs = s.tabs();
        auto* banner = qobject_cast<RequestBanner*>(tabs->slot()->content());
        QVERIFY(banner && banner->isVisible());
        QWidget* page = tabs->pageOf(tabs->currentId());
        const QList<QWidget*> stops = DS::tabStops(s.app.get());
        // Finds the first Tab stop that meets the condition, or -1 when none does. Comparing two
        // such positions tells which part of the window Tab reaches earlier.
        const auto firstOf = [&](const std::function<bool(QWidget*)>& in) {
            for (qsizetype i = 0; i < stops.size(); ++i) {
                if (in(stops.at(i)))
                    return i;
            }
            return qsizetype(-1);
        };
        const qsizetype firstPage = firstOf([&](QWidget* w) { return page->isAncestorOf(w); });
        const qsizetype firstBanner = firstOf([&](QWidget* w) { return banner->isAncestorOf(w); });
        QVERIFY(firstPage >= 0 && firstBanner >= 0);
        QVERIFY(firstPage < firstBanner);
        if (tabs->isWide())
            QVERIFY(firstOf([&](QWidget* w) { return inNavigation(w); }) < firstPage);
        QApplication::setActiveWindow(s.app.get());
        stops.at(firstPage)->setFocus(Qt::TabFocusReason);
        // Page controls and banner have different parents, so both rectangles are taken in global
        // coordinates before they are compared.
        const QRect cover(banner->mapToGlobal(QPoint(0, 0)), banner->size());
        // One pass for each of the 24 buttons. On the last one no key is pressed inside the loop,
        // because the next Tab has to leave the page for the banner and is checked after it.
        for (int i = 0; i < 24; ++i) {
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now && page->isAncestorOf(now));
            const QRect at(now->mapToGlobal(QPoint(0, 0)), now->size());
            const QScrollBar* bar = static_cast<DSPage*>(page)->verticalScrollBar();
            // A control may lie under the banner just when the page is scrolled to its end and
            // cannot bring it up any further.
            QVERIFY2(!at.intersects(cover) || bar->value() == bar->maximum(),
                     qPrintable(acc(now)->text(QAccessible::Name)));
            if (i < 23)
                QTest::keyClick(now, Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(banner->isAncestorOf(QApplication::focusWidget()));
    }

    // The request card is announced as it appears; "Later" takes the focus to the first delay,
    // Esc goes back without a delay, and once a choice takes the card away the page holds the focus.
    void requestCardForKeyboardAndScreenReaders()
    {
        Shell s(420);
        const QDateTime now = s.f.clock.now();
        s.f.state.insert(u"bookings"_s, QJsonArray{request(u"a"_s, now.addDays(1), u"Аня"_s)});
        s.f.sync();
        s.settle();
        RootTabs* tabs = s.tabs();
        auto* banner = qobject_cast<RequestBanner*>(tabs->slot()->content());
        QVERIFY(banner);
        int alerts = 0;
        // Counts since the start of this row, so a card announced twice, or again on a later
        // update, would show up as more than one.
        for (const auto& [object, type] : std::as_const(heard))
            alerts += object == banner && type == QAccessible::Alert;
        QCOMPARE(alerts, 1);
        QAccessibleInterface* card = acc(banner);
        QCOMPARE(card->role(), QAccessible::AlertMessage);
        QCOMPARE(card->text(QAccessible::Name), u"Новая заявка"_s);
        QCOMPARE(card->text(QAccessible::Description), banner->text());
        // The close cross shows its name.
        QWidget* close = banner->closeButton();
        // The help event is sent by hand, because a tooltip otherwise needs a resting pointer and
        // a delay. Its text is then polled, as it may appear a little later.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), close->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(close, &help);
        QTRY_COMPARE(QToolTip::text(), u"Закрыть"_s);
        QToolTip::hideText();

        QApplication::setActiveWindow(s.app.get());
        banner->laterButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(banner->laterButton(), Qt::Key_Return);
        QVERIFY(banner->delayShown());
        DSButton* first = banner->delayButtons().first();
        QVERIFY(first->hasFocus());
        QVERIFY(first->showsFocusRing());
        QTest::keyClick(first, Qt::Key_Escape);
        QVERIFY(!banner->delayShown());
        QVERIFY(!s.f.store->requestsSnoozed());
        QVERIFY(banner->laterButton()->hasFocus());
        // The first Return opens the choices and puts the focus on the first delay; the second,
        // sent to whatever has the focus, picks that delay.
        QTest::keyClick(banner->laterButton(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        s.settle();
        QVERIFY(s.f.store->requestsSnoozed());
        QVERIFY(!tabs->slot()->content());
        QWidget* page = tabs->pageOf(tabs->currentId());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The focused button vanishes with the card. The focus has to move to the page or into it,
        // or the keyboard user would be left without a place.
        QVERIFY(focus == page || page->isAncestorOf(focus));
    }

    // The frame keeps a least size, so a window around it cannot squeeze the sign-in card.
    void frameHasALeastSize()
    {
        Shell s(1280);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(s.app.get());
        window.show();
        window.resize(200, 300);
        // The request for 200 by 300 is below the least size, and the layout has no margins, so
        // the window ends at exactly the frame's minimum.
        QCOMPARE(window.size(), UlvoApp::minimumFrameSize);
        // The layout made the window the parent of the app, while the Shell's unique_ptr owns it.
        // Taking it out again is needed because the window is destroyed first and would delete the
        // app, and the unique_ptr would then delete it a second time.
        layout->removeWidget(s.app.get());
        s.app->setParent(nullptr);
    }

    void gate()
    {
        ShellScreens screens;
        screens.workAccount = [](UlvoApp&) { return new QWidget; };
        // An account answer without a salonRole, which together with the client sign-in below
        // leads to the gate and the key "app-false".
        Shell s(1280, R"({"providerId":"p1"})", screens);
        s.f.signIn(R"({"phone":"0555123456","name":"Айгуль"})");
        s.settle();
        QCOMPARE(s.app->rootKey(), u"app-false"_s);
        auto* gate = qobject_cast<SalonOnlyGate*>(s.app->root());
        QVERIFY(gate);
        QVERIFY(gate->invitationsRow());
        QCOMPARE(gate->invitationsBadge(), QString());
        s.f.server.on("GET", "/v2/me").always(FakeReply::json(obj(R"({"invitations":[{"id":"i1"},{"id":"i2"}]})")));
        // The badge is empty until this answer is loaded; then it shows the number of invitations
        // in it, 2.
        testutil::await(s.f.store->loadPlatformMe());
        s.settle();
        QCOMPARE(gate->invitationsBadge(), u"2"_s);
        // The invitations page is pushed; a role gained underneath swaps the gate for the tabs.
        static_cast<DSPressable*>(gate->invitationsRow())->activate();
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 1);
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1"})");
        testutil::await(s.f.store->accountOps().refreshAccess());
        s.settle();
        QCOMPARE(s.app->rootKey(), u"app-true"_s);
        // Gate and tabs have different keys, so the root is swapped, but the user stays signed in
        // and the pushed page remains on top.
        QCOMPARE(s.app->navigator()->depth(), 1);
        s.app->navigator()->popToHome();
        s.settle();
        // Sign in with another number.
        s.f.me = obj(R"({"providerId":"p1"})");
        s.f.sync();
        s.settle();
        // The earlier gate was replaced when the role was gained, so its pointer must not be used
        // again; this is the one made after the role was taken away.
        gate = qobject_cast<SalonOnlyGate*>(s.app->root());
        QVERIFY(gate);
        // With work waiting to be sent, it asks first and says what will not be sent.
        s.f.store->prefs().setText(Keys::pendingActions,
                                   uR"([{"kind":"status","id":"status-1","bookingId":"b1","body":{"status":"canceled"}}])"_s);
        // The one waiting status change was written straight to the stored preferences, and the
        // sheet must count it as one change of a booking.
        static_cast<DSPressable*>(gate->signOutButton())->activate();
        s.settle();
        BottomSheet* asking = nullptr;
        // The assignment inside the condition is intended: the search is repeated until the sheet
        // appears, and the pointer found is kept for the checks below.
        QTRY_VERIFY((asking = s.app->findChild<BottomSheet*>()));
        const QList<DSText*> lines = asking->findChildren<DSText*>();
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](DSText* t) {
            return t->plain() == u"Ещё не отправлено: 1 изменение записи. После выхода это не отправится."_s;
        }));
        // While the question is open the user is still signed in, so the gate remains the root
        // until the sign-out is confirmed.
        QVERIFY(qobject_cast<SalonOnlyGate*>(s.app->root()));
        for (auto* button : asking->findChildren<DSButton*>())
            if (button->label() == u"Выйти")
                button->activate();
        s.settle();
        QTRY_COMPARE(s.app->rootKey(), u"login"_s);
        // The waiting change was dropped with the sign-out, as the sheet said, so it cannot be
        // sent later under another account.
        QVERIFY(s.f.store->pendingActions().isEmpty());
    }

    void linkOpensItsPlaceOnce()
    {
        ShellScreens screens;
        screens.openSalon = [](UlvoApp& app, const Salon&) { app.navigator()->push(new QWidget); };
        Shell s(1280, nullptr, screens);
        int opened = 0;
        // A link to a place not known yet opens nothing until a pass brings it.
        s.app->incomingLink(QUrl(u"ulvo://salon/p9"_s));
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 0);
        // Connected after the link was found to open nothing, so it counts the changes of the
        // stack from the pass that brings the place.
        connect(s.app->navigator(), &Navigator::stackChanged, [&] { ++opened; });
        s.f.state = obj(R"({"providers":[{"id":"p1","name":"A"},{"id":"p9","name":"Девять"}]})");
        s.f.sync();
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 1);
        // The link has been used up by now, so another pass with the same place must not open it
        // again.
        s.f.sync();
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 1);
        // The depth alone would also be 1 if the page had been closed and opened anew; the count
        // of stack changes rules that out.
        QCOMPARE(opened, 1);
    }
};

// The test class is declared in this source file, so its generated meta-object code has to be
// included here, after the class.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
