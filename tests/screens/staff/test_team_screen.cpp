// The team against the fake server: adding staff, changing a role, moving, removing, blocking and
// restoring access, what a master sees and may do, the virtualised rows, and the work photos.

#include "screens/staff/staff_frame.h"

#include "core/format.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/text_action.h"
#include "kit/pictures/photo_gallery_editor.h"
#include "screens/common/platform_errors.h"
#include "screens/staff/add_staff_sheet.h"
#include "screens/staff/staff_openers.h"
#include "screens/staff/staff_texts.h"
#include "screens/staff/team_screen.h"
#include "screens/staff/worker_photos_screen.h"
#include "screens/staff/worker_row.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"

#include <QtCore/QJsonArray>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;
using namespace stafftest;
using testutil::json;
using testutil::obj;

namespace {

// Drives the team screen through its rows, menus and sheets, then checks the requests recorded by
// a fake server and the toasts shown. Team builds a signed-in store and shows the screen on it;
// the test slots take a row by worker id, act on it, and compare the JSON sent with the last
// toast. Server answers are scripted as text, a status with an optional body or "drop" for a lost
// connection, and have to be registered before the action that asks for them. Because requests
// finish asynchronously, results are awaited with QTRY macros, and many tests end by waiting for
// the store to go idle.
struct Team {
    ScreenFrame s;
    // Stays null when the store fails to load, because the constructor then returns early; row()
    // dereferences it without a check.
    TeamScreen* screen = nullptr;

    explicit Team(const char* me = staffstate::director, const char* account = staffstate::user,
                  const char* workplace = staffstate::workplace)
    {
        // The state has to be in place before load(), which reads it; signing in and the first
        // sync build on the loaded store.
        s.f.state = obj(staffstate::state);
        if (!s.load())
            return;
        staffstate::signIn(s, me, account);
        // Registered before the sync and before the screen exists, so whichever of them asks for
        // the workplace gets this answer. toggleAccess passes its own reply here to play a user
        // with no organisation.
        s.f.answer("GET", "/v2/me", workplace);
        s.f.sync();
        // The window is far taller than a phone: rows have widgets only while in view, and the
        // tests need the widgets of several members without scrolling.
        screen = s.show(new TeamScreen(*s.f.store), QSize(420, 2400));
        // Lets queued show and layout events run, so that rows exist before a test asks for them.
        QCoreApplication::processEvents();
    }

    WorkerRow* row(const char* workerId) const { return screen->rowOf(QString::fromLatin1(workerId)); }
    // Waits for running calls to end, so that no answer is still on its way when the fixture is
    // torn down. On a timeout the macro returns from this helper, not from the test that called
    // it.
    void idle() { QTRY_VERIFY(s.f.store->isIdle()); }
};

const char* const master = R"({"salonRole":"master","providerId":"p1"})";
// The phone is the one on card w1, so this account and that row are the same person:
// masterSeesContacts treats w1 as the user's own row and ownWorks saves its photos.
const char* const masterAccount = R"({"phone":"+996 555 000 011","name":"Айгерим","salonRole":"master","providerId":"p1"})";
const char* const admin = R"({"salonRole":"admin","providerId":"p1"})";
const char* const adminAccount = R"({"phone":"+996 555 000 012","name":"Бермет","salonRole":"admin","providerId":"p1"})";

} // namespace

// Qt Test runs the private slots one by one. A slot with a matching _data function runs once for
// each row added there, and QFETCH picks up the columns by name, so a column name and the variable
// fetched from it must stay the same.
class TestTeamScreen : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    // A director of a network sees a section per branch with its count, an empty branch's note,
    // the roles card and the add button; the move menu lists the other branches only.
    void directorOfANetwork()
    {
        Team t;
        // Stops here if the fixture could not load, since what follows dereferences the screen.
        QVERIFY(t.screen);
        const team::View& v = t.screen->view();
        QVERIFY(v.byBranch && v.rolesCard && v.addButton && v.inviteCaption);
        QCOMPARE(v.items.at(0).count, 4);
        QCOMPARE(t.screen->list()->delegate()->accessibleText(0), u"Салон «Айсулуу», 4"_s);
        WorkerRow* row = t.row("w1");
        QVERIFY(row);
        QCOMPARE(row->secondLine()->plain(), u"+996 555 000 011"_s);
        QVERIFY(row->roleButton()->isVisibleTo(row) && row->moreButton()->isVisibleTo(row));
        QVERIFY(row->photosLink()->isVisibleTo(row));
        QCOMPARE(row->photosLink()->label(), u"Фото работ: 3"_s);
        row->openMoveMenu();
        // w1 belongs to the first branch, so that one is missing from the menu and the two others
        // remain, in this order. moveAndRemove relies on it when it chooses index 0 to reach p2.
        QCOMPARE(menuLabels(row->menu()), (QStringList{u"Айсулуу на Чуй"_s, u"Айсулуу в Оше"_s}));
        // menu() is the accessor for both the move menu and the role menu, so one is closed before
        // the next is opened and read.
        row->menu()->close();
        // The role menu of a director offers all three, the current one marked.
        row->openRoleMenu();
        QCOMPARE(menuLabels(row->menu()), (QStringList{u"Директор"_s, u"Администратор"_s, u"Мастер"_s}));
        row->menu()->close();
    }

    // A click on a member's name (or Enter on the row) opens the member's page, without booking.
    void rowOpensTheMemberPage()
    {
        Team t;
        WorkerRow* row = t.row("w1");
        // The click goes to the label, near its top left corner, not to the middle of the row,
        // where other controls could take it.
        QTest::mouseClick(row->nameLabel(), Qt::LeftButton, {}, QPoint(4, 4));
        // Depth counts the pages above the home page: 0 is the team screen itself, 1 means a page
        // was pushed over it.
        QTRY_COMPARE(t.s.nav->depth(), 1);
        QCOMPARE(t.s.nav->top()->objectName(), u"masterScreen"_s);
        t.s.nav->pop();
        // The pop has to finish before the keyboard half, otherwise the later wait for depth 1
        // could be met by the page opened with the mouse.
        QTRY_COMPARE(t.s.nav->depth(), 0);
        // Keyboard focus is given to widgets of the active window, so the window is activated
        // before the list is focused.
        QApplication::setActiveWindow(t.s.nav.get());
        t.screen->list()->setFocus(Qt::TabFocusReason);
        // Down makes a row current; Return then opens that row just as the click did.
        QTest::keyClick(t.screen->list(), Qt::Key_Down);
        QTest::keyClick(t.screen->list(), Qt::Key_Return);
        QTRY_COMPARE(t.s.nav->depth(), 1);
    }

    // A row's own controls are reached from the row: Right walks the photos and move links, the
    // role button and More; Left walks back and then to the row. Enter on the role button opens
    // its menu.
    void rowControlsFromTheRow()
    {
        Team t;
        QVERIFY(t.screen);
        QApplication::setActiveWindow(t.s.nav.get());
        DSList* list = t.screen->list();
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        WorkerRow* row = t.row("w1");
        QVERIFY(row);
        // Confirms that Down landed on w1, since the walk below compares focus with the controls
        // of this very row.
        QCOMPARE(list->rowOfWidget(row), list->currentRow());
        QVERIFY(row->moveLink()->isVisibleTo(row));
        // The order of this list is the expected order of focus from left to right.
        const QList<QWidget*> walk{row->photosLink(), row->moveLink(), row->roleButton(), row->moreButton()};
        for (QWidget* control : walk) {
            // The key goes to whatever has focus now: first the list, then the control reached by
            // the previous step. Sending all keys to the list would not test how the controls pass
            // focus on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTRY_COMPARE(QApplication::focusWidget(), control);
        }
        QCOMPARE(row->moveLink()->label(), u"Перевести в другой филиал"_s);
        // Right on the last control stays there: focus neither wraps round nor leaves the row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(row->moreButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(row->roleButton()));
        QTest::keyClick(row->roleButton(), Qt::Key_Return);
        QTRY_VERIFY(row->menu());
        QCOMPARE(menuLabels(row->menu()), (QStringList{u"Директор"_s, u"Администратор"_s, u"Мастер"_s}));
        row->menu()->close();
        // Focus is put back on the role button, so the steps to the left start from a known place
        // whatever closing the menu did to focus.
        row->roleButton()->setFocus(Qt::TabFocusReason);
        // Three steps: role button to move link, move link to photos link, photos link to the list
        // itself. The row stays current after the last one.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QCOMPARE(list->rowOfWidget(row), list->currentRow());
    }

    // Rows have widgets only while in view; a store that did not change makes no new layout.
    void rowsInViewOnly()
    {
        // Builds the frame by hand instead of using Team, because the state must be enlarged
        // before loading and the window must be of ordinary height for rows to fall out of view.
        ScreenFrame s;
        QJsonObject state = obj(staffstate::state);
        QJsonArray workers = state.value("workers"_L1).toArray();
        // Adds x0 to x199 to branch p1 beside the seeded workers, so the list holds over 200
        // members.
        for (int i = 0; i < 200; ++i)
            workers.append(QJsonObject{{u"id"_s, u"x"_s + QString::number(i)},
                                       {u"name"_s, u"Мастер "_s + QString::number(i)},
                                       {u"providerId"_s, u"p1"_s}});
        state.insert(u"workers"_s, workers);
        s.f.state = state;
        QVERIFY(s.load());
        staffstate::signIn(s);
        auto* screen = s.show(new TeamScreen(*s.f.store), QSize(420, 820));
        QCoreApplication::processEvents();
        const int made = screen->list()->pooledWidgetCount();
        // The bound is loose on purpose of the check: about a screenful of widgets passes, while
        // one widget per member would give over 200. The message prints the actual count on
        // failure.
        QVERIFY2(made < 30, qPrintable(QString::number(made)));
        const int resets = screen->resets();
        // Neither a sync that brings the same state nor an explicit refresh may rebuild the
        // layout, so both the reset counter and the number of pooled widgets must stand still.
        s.f.sync();
        screen->refresh();
        QCOMPARE(screen->resets(), resets);
        QCOMPARE(screen->list()->pooledWidgetCount(), made);
    }

    void addStaff_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        // True where the sheet is expected to finish; the test also derives the kind of toast from
        // it, success when closed and error when not.
        QTest::addColumn<bool>("closed");
        QTest::addRow("sent") << QByteArray("204")
                              << u"Приглашение отправлено: Нургуль Токтосунова примет его в «Профиль → Приглашения»"_s
                              << true;
        QTest::addRow("phone taken") << QByteArray(R"(409 {"error":"phone_taken"})")
                                     << team::staffErrorText(u"phone_taken"_s, true) << false;
        // A dropped connection carries no error code from the server, so the text is looked up
        // under "offline".
        QTest::addRow("no connection") << QByteArray("drop") << team::staffErrorText(u"offline"_s, true) << false;
    }
    void addStaff()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        QFETCH(bool, closed);
        Team t;
        t.s.f.answer("POST", "/workers", reply);
        t.screen->addStaff();
        BottomSheet* sheet = openSheet(t.s);
        QVERIFY(sheet);
        auto* content = sheet->findChild<AddStaffSheet*>();
        // Pressing with nothing entered shows both errors and sends nothing.
        content->add();
        QCOMPARE(content->findChild<DSField*>(u"staffName"_s)->error(), u"Введите имя"_s);
        QCOMPARE(content->findChild<DSField*>(u"staffPhone"_s)->error(), u"Введите номер полностью"_s);
        // The spaces around the name are deliberate input: the request must carry the name
        // trimmed, while the field keeps what was typed.
        t.s.type(u"staffName"_s, u" Нургуль Токтосунова "_s);
        // The phone goes out exactly as typed, spaces and leading zero included, as the expected
        // body below shows.
        t.s.type(u"staffPhone"_s, u"0700 123 456"_s);
        // Ticked in the order in which the request lists them.
        content->findChild<DSCheckRow*>(u"service:Окрашивание"_s)->activate();
        content->findChild<DSCheckRow*>(u"service:Женская стрижка"_s)->activate();
        DSPickerField<QString>* branch = content->branchPicker();
        QVERIFY(branch->isVisibleTo(content));
        branch->openPopup();
        // Index 1 is the second branch, so the body must say p2 instead of the branch of the
        // signed-in user, p1.
        branch->popup()->options().at(1)->activate();
        content->add();
        content->add(); // a second press while it runs sends nothing more
        // Busy ends on success and on failure alike, so one wait serves all three data rows.
        QTRY_VERIFY(!content->isBusy());
        const QList<RecordedRequest> sent = t.s.f.sent("POST", "/workers");
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first().json, json(R"({"name":"Нургуль Токтосунова","phone":"0700 123 456",
            "services":["Окрашивание","Женская стрижка"],"experience":0,"providerId":"p2"})"));
        QCOMPARE(lastToast(t.s)->message, toast);
        QCOMPARE(lastToast(t.s)->kind, closed ? ToastKind::success : ToastKind::error);
        QCOMPARE(sheet->isFinished(), closed);
        // After a refusal the sheet stays open with the name untouched, spaces included, so the
        // user can correct it and press again.
        if (!closed)
            QCOMPARE(content->findChild<DSField*>(u"staffName"_s)->text(), u" Нургуль Токтосунова "_s);
        t.idle();
    }

    // A number already on a card of the network blocks the sheet before any press.
    void duplicateNumber()
    {
        Team t;
        t.screen->addStaff();
        auto* content = openSheet(t.s)->findChild<AddStaffSheet*>();
        t.s.type(u"staffName"_s, u"Ким"_s);
        t.s.type(u"staffPhone"_s, u"555 000 013"_s);
        // Only typing has happened so far, so the error must come from checking the cards already
        // in the store.
        QCOMPARE(content->findChild<DSField*>(u"staffPhone"_s)->error(),
                 u"Этот номер уже у сотрудника «Нуриза Сыдыкова». Переведите его карточку."_s);
        // Forgets the requests made while starting up, so what is recorded afterwards belongs to
        // the press below.
        t.s.f.server.clearRequests();
        content->add();
        QTRY_VERIFY(t.s.f.store->isIdle());
        QVERIFY(t.s.f.sent("POST", "/workers").isEmpty());
    }

    void changeRole_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        // The role the row must show in the end: the new one when accepted, the old one when
        // refused.
        QTest::addColumn<QString>("role");
        QTest::addRow("changed") << QByteArray("204") << u"Роль изменена: Айгерим — Администратор"_s << u"Администратор"_s;
        QTest::addRow("refused") << QByteArray(R"(403 {"error":"forbidden"})") << u"Не удалось изменить роль"_s
                                 << u"Мастер"_s;
    }
    void changeRole()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        QFETCH(QString, role);
        Team t;
        t.s.f.answer("PATCH", "/workers/w1", reply);
        WorkerRow* row = t.row("w1");
        // The role it has: nothing is sent.
        row->openRoleMenu();
        // The director's menu is Директор, Администратор, Мастер, so index 2 is the role w1
        // already has and index 1, used below, is administrator.
        choose(row->menu(), 2);
        t.idle();
        QVERIFY(t.s.f.sent("PATCH", "/workers/w1").isEmpty());
        row->openRoleMenu();
        choose(row->menu(), 1);
        // Success and refusal both end in a toast, so its arrival marks the end of the call in
        // either data row.
        QTRY_VERIFY(lastToast(t.s).has_value());
        QCOMPARE(lastToast(t.s)->message, toast);
        QCOMPARE(t.s.f.sent("PATCH", "/workers/w1").first().json, json(R"({"salonRole":"admin"})"));
        // Asks for the row anew, because a refresh may have given the member another widget, and
        // waits, because the row may be updated after the toast.
        QTRY_COMPARE(t.row("w1")->roleButton()->accessibleText(), role);
    }

    void moveAndRemove_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        // Holds a ToastKind as an int; the test casts the actual kind the same way before
        // comparing.
        QTest::addColumn<int>("kind");
        QTest::addRow("moved") << false << QByteArray("204")
                               << u"Айгерим → Айсулуу на Чуй. Работы, опыт и отзывы сохранены."_s << int(ToastKind::success);
        QTest::addRow("move refused") << false << QByteArray(R"(409 {"error":"salon_closed"})")
                                      << u"Этот филиал закрыт."_s << int(ToastKind::error);
        QTest::addRow("removed") << true << QByteArray("204") << u"Сотрудник удалён: Айгерим Токтогулова"_s
                                 << int(ToastKind::info);
        // The server refuses to delete a member who still has bookings ahead; the toast must
        // explain that reason, not report a general failure.
        QTest::addRow("has future bookings") << true << QByteArray(R"(409 {"error":"has_future_bookings"})")
                                             << team::staffErrorText(u"has_future_bookings"_s, true)
                                             << int(ToastKind::error);
    }
    void moveAndRemove()
    {
        QFETCH(bool, remove);
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        QFETCH(int, kind);
        Team t;
        // Moving is a PATCH of the card's providerId and removing is a DELETE of the same path, so
        // one answer is enough for each data row.
        t.s.f.answer(remove ? "DELETE" : "PATCH", "/workers/w1", reply);
        WorkerRow* row = t.row("w1");
        if (remove) {
            row->openMoreMenu();
            // Index 1 of the More menu asks for removal. It opens a confirmation sheet first, and
            // the DELETE is sent after the button there is pressed.
            choose(row->menu(), 1);
            QTRY_VERIFY(openSheet(t.s));
            // The first text in the sheet is its question, which must give the full name of the
            // member about to be deleted.
            QCOMPARE(openSheet(t.s)->findChildren<DSText*>().value(0)->plain(), u"Удалить «Айгерим Токтогулова»?"_s);
            QVERIFY(pressInSheet(t.s, u"Удалить"_s));
        } else {
            row->openMoveMenu();
            // Index 0 is the first of the other branches, p2, which is why the request is expected
            // to carry it.
            choose(row->menu(), 0);
        }
        QTRY_VERIFY(lastToast(t.s).has_value());
        QCOMPARE(lastToast(t.s)->message, toast);
        QCOMPARE(int(lastToast(t.s)->kind), kind);
        if (!remove)
            QCOMPARE(t.s.f.sent("PATCH", "/workers/w1").first().json, json(R"({"providerId":"p2"})"));
        t.idle();
    }

    void removeCancelledSendsNothing()
    {
        Team t;
        t.row("w1")->openMoreMenu();
        choose(t.row("w1")->menu(), 1);
        QVERIFY(pressInSheet(t.s, u"Отмена"_s));
        t.idle();
        // An absent request cannot be waited for, so a short pause gives a wrongly sent one time
        // to reach the server before the check.
        QTest::qWait(50);
        QVERIFY(t.s.f.sent("DELETE", "/workers/w1").isEmpty());
        QVERIFY(!lastToast(t.s));
    }

    // Blocking or restoring goes by the member's membership in the current organisation.
    void toggleAccess_data()
    {
        QTest::addColumn<QByteArray>("worker");
        QTest::addColumn<QByteArray>("workplace");
        QTest::addColumn<QByteArray>("membersReply");
        QTest::addColumn<QByteArray>("patch"); // the membership's path, or empty: nothing sent
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("kind");
        // Replies are written as status, space, body, so the seeded list needs its status put in
        // front.
        const QByteArray members = QByteArray("200 ") + staffstate::members;
        QTest::addRow("active member blocked") << QByteArray("w2") << QByteArray(staffstate::workplace) << members
                                               << QByteArray("/v2/memberships/m2") << QByteArray(R"({"status":"suspended"})")
                                               << txt::team::accessBlocked(true) << int(ToastKind::success);
        // The direction comes from the membership, not from the caller: the same toggle sends
        // "suspended" for an active member and "active" for a suspended one.
        QTest::addRow("suspended member restored") << QByteArray("w4") << QByteArray(staffstate::workplace) << members
                                                   << QByteArray("/v2/memberships/m3") << QByteArray(R"({"status":"active"})")
                                                   << u"Доступ открыт."_s << int(ToastKind::success);
        QTest::addRow("not accepted yet") << QByteArray("w3") << QByteArray(staffstate::workplace) << members
                                          << QByteArray() << QByteArray()
                                          << u"Сотрудник ещё не принял приглашение."_s << int(ToastKind::info);
        // The owner's membership cannot be toggled, and the answer is the same toast as for a
        // member with no accepted membership.
        QTest::addRow("the owner's membership") << QByteArray("w0") << QByteArray(staffstate::workplace) << members
                                                << QByteArray() << QByteArray()
                                                << u"Сотрудник ещё не принял приглашение."_s << int(ToastKind::info);
        // With no workplace there is no organisation to ask about, so even the list of members
        // must not be requested; the end of the test checks this.
        QTest::addRow("no organisation") << QByteArray("w2") << QByteArray(R"(200 {"workplaces":[]})") << members
                                         << QByteArray() << QByteArray()
                                         << u"Сотрудник ещё не принял приглашение."_s << int(ToastKind::info);
        // When the list itself fails, the membership is unknown: the platform's error text is
        // shown and nothing is patched.
        QTest::addRow("members refused") << QByteArray("w2") << QByteArray(staffstate::workplace)
                                         << QByteArray(R"(403 {"error":"forbidden"})") << QByteArray() << QByteArray()
                                         << platformErrorTextFull(CallError::refusal(u"forbidden"_s), true)
                                         << int(ToastKind::error);
        QTest::addRow("members unreachable") << QByteArray("w2") << QByteArray(staffstate::workplace) << QByteArray("drop")
                                             << QByteArray() << QByteArray()
                                             << platformErrorTextFull(CallError::noConnection(), true)
                                             << int(ToastKind::error);
    }
    void toggleAccess()
    {
        QFETCH(QByteArray, worker);
        QFETCH(QByteArray, workplace);
        QFETCH(QByteArray, membersReply);
        QFETCH(QByteArray, patch);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(int, kind);
        Team t(staffstate::director, staffstate::user, workplace.constData());
        t.s.f.answer("GET", "/v2/organizations/o1/members", membersReply);
        // Both memberships are given an answer whatever the data row expects, so a PATCH to the
        // wrong one would succeed and be caught by the checks of count and path.
        t.s.f.answer("PATCH", "/v2/memberships/m2", "200 {}");
        t.s.f.answer("PATCH", "/v2/memberships/m3", "200 {}");
        t.s.f.server.clearRequests();
        t.screen->toggleAccess(QString::fromLatin1(worker));
        QTRY_VERIFY(lastToast(t.s).has_value());
        QCOMPARE(lastToast(t.s)->message, toast);
        QCOMPARE(int(lastToast(t.s)->kind), kind);
        // Counts PATCH requests on any path, not just the expected one, so a stray change to
        // another membership also fails the row.
        int patches = 0;
        for (const RecordedRequest& r : t.s.f.server.requests())
            patches += r.method == "PATCH";
        QCOMPARE(patches, patch.isEmpty() ? 0 : 1);
        if (!patch.isEmpty())
            QCOMPARE(t.s.f.sent("PATCH", patch).first().json, json(body));
        // Picks out the data row without an organisation by the empty array in its workplace
        // reply.
        if (workplace.contains("[]"))
            QVERIFY(t.s.f.sent("GET", "/v2/organizations/o1/members").isEmpty());
        t.idle();
    }

    // A master sees roles instead of phones, no photo link, no add button and no roles card, and
    // Message and Call (as tel:/sms: links of the digits) on colleagues with a phone.
    void masterSeesContacts()
    {
        // Records links instead of opening them. It is installed before the screen is built, with
        // the two schemes the buttons need listed as handled.
        FakeUrlLauncher launcher;
        launcher.handlers = {u"tel"_s, u"sms"_s};
        Platform::setUrlLauncher(&launcher);
        Team t(master, masterAccount);
        QVERIFY(!t.screen->view().addButton && !t.screen->view().inviteCaption);
        WorkerRow* own = t.row("w1");
        QCOMPARE(own->secondLine()->plain(), u"Мастер"_s);
        // There is no point in calling oneself, so the own row has no contact buttons although its
        // card has a phone.
        QVERIFY(!own->messageButton()->isVisibleTo(own) && !own->photosLink()->isVisibleTo(own));
        WorkerRow* colleague = t.row("w2");
        QCOMPARE(colleague->secondLine()->plain(), u"Администратор"_s);
        QVERIFY(colleague->callButton()->isVisibleTo(colleague));
        QVERIFY(!colleague->roleButton()->isVisibleTo(colleague));
        colleague->callButton()->activate();
        colleague->messageButton()->activate();
        // The links hold the plus sign and the digits with the spaces removed, and come in the
        // order of the presses: call first, then message.
        QCOMPARE(launcher.opened, (QList<QUrl>{QUrl(u"tel:+996555000012"_s), QUrl(u"sms:+996555000012"_s)}));
        // No phone: no buttons.
        QVERIFY(!t.row("w3")->callButton()->isVisibleTo(t.row("w3")));
        // The launcher is a local object, so the platform must let go of its pointer before the
        // test ends.
        Platform::setUrlLauncher(nullptr);
    }

    // An administrator sees a director's role as a badge and hands out only two roles.
    void adminOnADirector()
    {
        Team t(admin, adminAccount);
        WorkerRow* director = t.row("w0");
        QVERIFY(director->roleBadge()->isVisibleTo(director));
        // Without the More menu an administrator has no way from this row to block or remove a
        // director.
        QVERIFY(!director->moreButton()->isVisibleTo(director));
        WorkerRow* row = t.row("w1");
        row->openRoleMenu();
        // For the same member a director is offered three roles; an administrator cannot appoint a
        // director, so that entry is missing.
        QCOMPARE(menuLabels(row->menu()), (QStringList{u"Администратор"_s, u"Мастер"_s}));
        row->menu()->close();
    }

    // An answer that comes after the screen is gone touches nothing.
    void answerAfterTheScreenIsGone()
    {
        Team t;
        // A held reply lets the request arrive but keeps the answer back until releaseHeld().
        t.s.f.server.on("PATCH", "/workers/w1").reply(FakeReply::empty(204).held());
        t.screen->changeRole(u"w1"_s, SalonRole::admin);
        // The request must have reached the server before the screen is dropped, otherwise there
        // would be no held answer to release.
        QTRY_COMPARE(t.s.f.server.heldCount(), 1);
        // Replaces the home page, which was the team screen; from here on t.screen must not be
        // used.
        t.s.nav->setHome(new QWidget);
        // Objects given to deleteLater() die when their DeferredDelete event is handled. Sending
        // those events now makes sure the screen is destroyed before the answer is released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        t.s.f.server.releaseHeld();
        // The store outlives the screen and still has to finish the call; only the screen's part,
        // the toast, must be missing.
        t.idle();
        QVERIFY(!lastToast(t.s));
    }

    // The work photos: the member's name or "My works", an emptied list saved, a failure kept.
    void workPhotos_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closed");
        QTest::addRow("saved") << QByteArray("204") << true;
        QTest::addRow("refused") << QByteArray("400 {}") << false;
    }
    void workPhotos()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closed);
        Team t;
        t.s.f.answer("PATCH", "/workers/w1", reply);
        t.row("w1")->photosLink()->activate();
        // The page goes once saved.
        QPointer<WorkerPhotosScreen> page = qobject_cast<WorkerPhotosScreen*>(t.s.nav->top());
        QVERIFY(page);
        QCOMPARE(page->appBar()->title(), u"Айгерим Токтогулова"_s);
        QCOMPARE(page->photos().size(), 3);
        // Removes index 0 each time because the rest move up: three photos become two, one and
        // none.
        for (int i = 0; i < 3; ++i)
            page->gallery()->remove(0);
        page->save();
        QTRY_VERIFY(!page || !page->isSaving());
        // An emptied gallery must be sent as an explicit empty list; leaving the field out would
        // not tell the server to clear the photos.
        QCOMPARE(t.s.f.sent("PATCH", "/workers/w1").first().json, json(R"({"photos":[]})"));
        if (closed) {
            QTRY_COMPARE(t.s.nav->depth(), 0);
        } else {
            // After a refusal the page stays open with an error, and the draft stays empty: the
            // three removed photos are not brought back, so saving again repeats the same request.
            QVERIFY(page);
            QCOMPARE(page->error(), u"Не удалось сохранить. Попробуйте ещё раз."_s);
            QVERIFY(page->photos().isEmpty());
        }
        t.idle();
    }

    // A master without staff rights saves the own works; the page calls them "My works".
    void ownWorks()
    {
        Team t(master, masterAccount);
        t.s.f.answer("PATCH", "/workers/w1", "204");
        // Opened directly, because a master's row shows no photos link to press.
        pushWorkerPhotosScreen(t.screen, *t.s.f.store, u"w1"_s);
        auto* page = qobject_cast<WorkerPhotosScreen*>(t.s.nav->top());
        QCOMPARE(page->appBar()->title(), u"Мои работы"_s);
        // Saves without any edit: the request must go out all the same, exactly once.
        page->save();
        QTRY_COMPARE(t.s.f.sent("PATCH", "/workers/w1").size(), 1);
        t.idle();
    }
};

// Supplies main() with an application object and runs the slots. The moc output is included below
// because a Q_OBJECT class defined in a .cpp file needs its meta-object code in the same
// translation unit.
QTEST_MAIN(TestTeamScreen)
#include "test_team_screen.moc"
