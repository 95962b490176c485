/*
 * Drives the chat list screen against a real store and a scripted server. A List prepares the
 * data, signs in and shows the screen; the tests then type, tap or open a row's dialog and read
 * back the rows, the toasts and the requests the server recorded. Sheets and requests arrive
 * through the event loop, so results are awaited with the QTRY macros, and a server answer has to
 * be scripted before the tap that asks for it. One haptics recorder is shared by the tests and
 * reset before each of them.
 */
#include "screens/chats/chats_screen.h"

#include "kit/controls/ds_picker.h"
#include "kit/overlays/navigator.h"
#include "screens/chats/chat_fixture.h"
#include "screens/chats/chat_screen.h"
#include "screens/chats/team_chat.h"
#include "support/ui_test_util.h"

#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;
using namespace chatfix;
using testutil::json;
using testutil::obj;

namespace {

// The id holds a slash on purpose: teamChoice expects it as "org/1" in the TeamChat but as
// "org%2F1" in the request path, so an id put into the path unescaped would miss the scripted
// route.
const char* const teamWorkplace =
    R"({"workplaces":[{"role":"owner","current":true,"organizationId":"org/1","teamChat":true}]})";

// A signed-in frame with the chat list on it. By default the user is the place's director;
// asClient signs in the client account instead, and workplaces replaces the answer of /v2/me,
// which is how a test turns the team chat on or off.
struct List {
    ScreenFrame s;
    ChatsScreen* screen = nullptr;

    explicit List(bool asClient = false, const char* workplaces = nullptr)
    {
        QVERIFY(s.load());
        // The state is built from the fixture's own clock, so dates relative to now, such as a
        // booking ahead, do not depend on the day the test runs.
        s.f.state = placeState(s.f.clock.now());
        // Scripted before signIn, so that the workplaces are already there when the account signs
        // in and when the screen is built below.
        if (workplaces)
            s.f.server.on("GET", "/v2/me").always(FakeReply::json(obj(workplaces)));
        if (asClient) {
            s.f.me = obj("{}");
            s.f.signIn(chatfix::client);
        } else {
            s.f.signIn(chatfix::director);
        }
        screen = s.show(new ChatsScreen(*s.f.store));
    }

    // Gives -1 for a key that has no row, which hide() uses as its sign that the row has gone.
    // Rows move when the list changes, so look the row up again instead of keeping the number.
    int rowOf(const QString& key) const { return int(screen->threadKeys().indexOf(key)); }

    // Opens the row's dialog the way the keyboard menu key does. The event carries the Keyboard
    // reason, so the row is made current first: that, and not the point (10, 10), says which
    // conversation is meant. The key must have a row.
    void pressLong(const QString& key)
    {
        screen->list()->setCurrentRow(rowOf(key));
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(10, 10), QPoint(10, 10));
        QCoreApplication::sendEvent(screen->list(), &e);
    }
};

} // namespace

class TestChatsScreen : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    // The place's clients, newest activity first; a row opens the conversation with its client.
    void rowsAndOpening()
    {
        // A thread's key in work mode is the place id, a bar and the phone's digits. The
        // conversation without a phone keeps the bar with nothing after it, "p1|", and is a row of
        // its own.
        List l;
        QCOMPARE(l.screen->threadKeys(), (QStringList{u"p1|996555777888"_s, u"p1|996700222333"_s, u"p1|996700000001"_s,
                                                      u"p1|"_s}));
        // The conversation without a phone shows the messages without one.
        QCOMPARE(l.screen->list()->delegate()->accessibleText(l.rowOf(u"p1|"_s)),
                 u"Гость, 1 мар, Вы работаете в воскресенье?"_s);
        QVERIFY(l.screen->search()->isVisible());
        const QString row = l.screen->list()->delegate()->accessibleText(l.rowOf(u"p1|996700000001"_s));
        QCOMPARE(row, u"Нурлан, 08:05, Вы: Хорошо, ждём вас завтра."_s);
        // Activating the row pushes the conversation on the navigator, so the opened screen is
        // read from the top of the stack.
        l.screen->list()->activateRow(l.rowOf(u"p1|996700000001"_s));
        auto* chat = qobject_cast<ChatScreen*>(l.s.nav->top());
        QVERIFY(chat);
        QCOMPARE(chat->peerPhoneOf(), std::optional<QString>(QString::fromLatin1(chatfix::clientPhone)));
        QCOMPARE(chat->objectName(), u"ChatScreen"_s);
    }

    // A search keeps matching rows; one that matches nothing shows the empty state under the field.
    void search()
    {
        List l;
        l.screen->search()->lineEdit()->insert(u"жылдыз"_s);
        QCOMPARE(l.screen->threadKeys(), (QStringList{u"p1|996700222333"_s}));
        // insert() adds at the cursor, so without this clear the second search would look for both
        // words joined together.
        l.screen->search()->lineEdit()->clear();
        l.screen->search()->lineEdit()->insert(u"нет такого"_s);
        QVERIFY(l.screen->threadKeys().isEmpty());
        QVERIFY(l.s.find<QWidget>(u"chatsEmpty"_s)->isVisible());
        QVERIFY(l.screen->search()->isVisible());
    }

    // No conversations: the empty state, and no search field.
    void empty()
    {
        // Built by hand instead of through List, because List fills in the place's conversations
        // and this test needs an account that has none.
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.me = obj("{}");
        s.f.signIn(R"({"phone":"0700999999","name":"Алия"})");
        auto* screen = s.show(new ChatsScreen(*s.f.store));
        QVERIFY(screen->threadKeys().isEmpty());
        QVERIFY(!screen->search()->isVisible());
        QVERIFY(s.find<QWidget>(u"chatsEmpty"_s)->isVisible());
        QVERIFY(!screen->teamOffered());
    }

    // What the dialog offers: hiding and deleting a conversation with messages.
    void removeDialog_data()
    {
        QTest::addColumn<bool>("asClient");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("choices");
        QTest::addRow("work mode, a client") << false << u"p1|996700000001"_s
                                             << QStringList{u"Скрыть чат"_s, u"Удалить"_s, u"Отмена"_s};
        QTest::addRow("work mode, no phone") << false << u"p1|"_s
                                             << QStringList{u"Скрыть чат"_s, u"Удалить"_s, u"Отмена"_s};
        // This row exists because of a booking and has no messages, so there is nothing to hide or
        // delete. The empty list stands for no choices at all.
        QTest::addRow("work mode, a booking alone") << false << u"p1|996555777888"_s << QStringList{};
        // In client mode the key is the place id alone: the client has one conversation with each
        // place, so no phone is needed to tell them apart.
        QTest::addRow("client mode") << true << u"p1"_s << QStringList{u"Скрыть чат"_s, u"Удалить"_s, u"Отмена"_s};
    }
    void removeDialog()
    {
        QFETCH(bool, asClient);
        QFETCH(QString, key);
        QFETCH(QStringList, choices);
        List l(asClient);
        QVERIFY(l.rowOf(key) >= 0);
        l.pressLong(key);
        // One turn of the event loop lets the dialog open. Waiting for a match would prove nothing
        // in the row that expects no choices, since an empty result would match at once.
        QTest::qWait(0);
        QCOMPARE(sheetChoices(l.s), choices);
        if (BottomSheet* sheet = openSheet(l.s))
            sheet->done(BottomSheet::Dismissed);
    }

    // Hiding takes the row away at once and stores the set on the server.
    void hide()
    {
        List l;
        l.s.f.answer("PUT", "/v2/me/hidden-chats", "200 {}");
        l.pressLong(u"p1|996700222333"_s);
        QTRY_VERIFY(sheetButton(l.s, u"Скрыть чат"_s));
        sheetButton(l.s, u"Скрыть чат"_s)->activate();
        QTRY_COMPARE(l.rowOf(u"p1|996700222333"_s), -1);
        QTRY_VERIFY(!l.s.f.sent("PUT", "/v2/me/hidden-chats").isEmpty());
        const QJsonArray items = l.s.f.sent("PUT", "/v2/me/hidden-chats").first().json.toObject().value("items"_L1).toArray();
        QCOMPARE(items.first().toObject().value("key"_L1).toString(), u"p1|996700222333"_s);
    }

    // The reply column is a script for StoreFixture::scripted: a status, a status with a body, or
    // "drop" for a broken connection. "gone" tells whether the messages should have left the
    // thread afterwards.
    void remove_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("gone");
        QTest::addRow("deleted") << QByteArray("204") << QStringList{} << true;
        QTest::addRow("refused") << QByteArray(R"(403 {"error":"forbidden"})")
                                 << QStringList{u"Не удалось удалить переписку."_s} << false;
        QTest::addRow("no connection") << QByteArray("drop") << QStringList{u"Нет связи. Попробуйте ещё раз."_s} << false;
    }
    void remove()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        QFETCH(bool, gone);
        List l;
        // The handler plays the server's part: it removes this client's messages from the served
        // state before answering 204, so a later sync brings the thread without them. For the
        // other replies the state stays as it was.
        l.s.f.server.on("POST", "/chats/p1/clear").handle([&l, reply](const RecordedRequest&) {
            if (reply == "204") {
                QJsonObject chats = l.s.f.state.value("chats"_L1).toObject();
                QJsonArray kept;
                for (const QJsonValue& m : chats.value("p1"_L1).toArray())
                    if (m.toObject().value("clientPhone"_L1) != u"+996 700 222 333"_s)
                        kept.append(m);
                // Qt's JSON objects and arrays are values, so chats is a copy. The shortened array
                // has to be put back into chats, and chats back into the state, or the served data
                // would not change.
                chats.insert(u"p1"_s, kept);
                l.s.f.state.insert(u"chats"_s, chats);
            }
            return StoreFixture::scripted(reply);
        });
        l.pressLong(u"p1|996700222333"_s);
        QTRY_VERIFY(sheetButton(l.s, u"Удалить"_s));
        QVERIFY(sheetButton(l.s, u"Удалить"_s)->isDestructive());
        sheetButton(l.s, u"Удалить"_s)->activate();
        QTRY_VERIFY(!l.s.f.sent("POST", "/chats/p1/clear").isEmpty());
        QCOMPARE(l.s.f.sent("POST", "/chats/p1/clear").first().json, json(R"({"client":"+996 700 222 333"})"));
        // The row, its messages and the toasts are judged after the store has finished its calls,
        // so that the result is not read halfway through the sync.
        QTRY_VERIFY(l.s.f.store->isIdle());
        QTRY_COMPARE(toasts(l.s), shown);
        // A thread with a booking ahead stays without its messages.
        QCOMPARE(l.rowOf(u"p1|996700222333"_s) >= 0, true);
        // lastOf gives null for a thread without messages. The row is still there after a
        // deletion, so this is what tells a deleted conversation from a refused one.
        QCOMPARE(l.screen->threads().lastOf(l.screen->threads().threads.at(l.rowOf(u"p1|996700222333"_s))) == nullptr,
                 gone);
    }

    // Deleting the conversation without a phone asks the server for the messages without one and
    // takes only those away: every client keeps their conversation.
    void removeWithoutPhone()
    {
        List l;
        l.s.f.server.on("POST", "/chats/p1/clear").handle([&l](const RecordedRequest&) {
            QJsonObject chats = l.s.f.state.value("chats"_L1).toObject();
            QJsonArray kept;
            // Keeps each message whose phone has at least one digit. Testing the digits instead of
            // the text also drops a phone that is present but holds none.
            for (const QJsonValue& m : chats.value("p1"_L1).toArray())
                if (!digitsOf(m.toObject().value("clientPhone"_L1).toString()).isEmpty())
                    kept.append(m);
            chats.insert(u"p1"_s, kept);
            l.s.f.state.insert(u"chats"_s, chats);
            return FakeReply::empty(204);
        });
        l.pressLong(u"p1|"_s);
        QTRY_VERIFY(sheetButton(l.s, u"Удалить"_s));
        sheetButton(l.s, u"Удалить"_s)->activate();
        QTRY_VERIFY(!l.s.f.sent("POST", "/chats/p1/clear").isEmpty());
        QCOMPARE(l.s.f.sent("POST", "/chats/p1/clear").first().json, json(R"({"client":""})"));
        QTRY_VERIFY(l.s.f.store->isIdle());
        QCOMPARE(l.screen->threadKeys(), (QStringList{u"p1|996555777888"_s, u"p1|996700222333"_s, u"p1|996700000001"_s}));
        // Five messages are left, those of the clients with a phone. With the row keys above this
        // shows that the empty client in the request did not clear the whole place.
        QCOMPARE(l.s.f.store->chats().value(u"p1"_s).size(), 5);
        QVERIFY(toasts(l.s).isEmpty());
    }

    // The Team side replaces the list while the workplace has a team chat; leaving it ends the poll.
    void teamChoice()
    {
        List l(false, teamWorkplace);
        l.s.f.answer("GET", "/v2/organizations/org%2F1/team-messages", R"(200 [{"mine":true,"text":"Привет"}])");
        QVERIFY(l.screen->teamOffered());
        QVERIFY(l.s.find<QWidget>(u"chatChoice"_s)->isVisible());
        QVERIFY(l.s.tap(u"teamChip"_s));
        TeamChat* team = l.screen->teamChat();
        QVERIFY(team);
        QCOMPARE(team->organizationId(), u"org/1"_s);
        QVERIFY(!l.screen->list()->isVisible());
        QVERIFY(!l.screen->search()->isVisible());
        QTRY_COMPARE(team->messages().size(), 1);
        // A QPointer turns null when its object is destroyed, so the check after the tap proves
        // that the team view is deleted and not merely hidden.
        QPointer<TeamChat> guard(team);
        QVERIFY(l.s.tap(u"clientsChip"_s));
        QVERIFY(!guard);
        QVERIFY(l.screen->list()->isVisible());
        // The count is taken after leaving the team side, then the clock moves two poll periods
        // and real events get 50 ms to run. A timer that outlived the view would show up as an
        // extra request.
        const auto polls = l.s.f.sent("GET", "/v2/organizations/org%2F1/team-messages").size();
        l.s.f.clock.advance(TeamChat::defaultPoll.count() * 2);
        QTest::qWait(50);
        QCOMPARE(l.s.f.sent("GET", "/v2/organizations/org%2F1/team-messages").size(), polls);
    }

    // Without the team chat (outside work mode, or a workplace without one) there is no choice.
    void noTeamChoice()
    {
        List withoutTeam(false, R"({"workplaces":[{"role":"owner","current":true,"organizationId":"o","teamChat":false}]})");
        QVERIFY(!withoutTeam.screen->teamOffered());
        QVERIFY(!withoutTeam.s.find<QWidget>(u"chatChoice"_s)->isVisible());
        // Asking for the team side directly, past the hidden choice, must also change nothing: no
        // TeamChat is made and the list stays in view.
        withoutTeam.screen->chooseTeam(true);
        QVERIFY(!withoutTeam.screen->teamChat());
        QVERIFY(withoutTeam.screen->list()->isVisible());
    }
};

QTEST_MAIN(TestChatsScreen)
#include "test_chats_screen.moc"
