/*
 * Drives a ChatScreen against a fake server and checks what the conversation shows, what it sends
 * and what it says when a request fails. A test builds a Chat, which fills the server's state and
 * signs in, then sets up the server's answers, opens the screen and acts through taps, keys and
 * sheets. A sent message first stands in the screen as a local one; the server's copy arrives
 * through the JSON state, which the answering handler or the test itself changes. What happens at
 * once is compared directly, and what passes through the server or the event loop is awaited with
 * the QTRY macros. The photo picker and the haptics recorder are shared by the tests and set back
 * in init().
 */
#include "screens/chats/chat_screen.h"

#include "core/ops_chats.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_message_field.h"
#include "kit/ds_text.h"
#include "kit/pictures/photo_pager.h"
#include "screens/chats/chat_fixture.h"
#include "screens/chats/receipt_form.h"
#include "screens/common/safety_menu.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"

#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;
using namespace chatfix;
using testutil::json;
using testutil::obj;

namespace {

// The director's side opens the conversation with this phone; the client's side opens without one.
const QString nurlan = QString::fromLatin1(chatfix::clientPhone);

// A conversation screen on a frame signed in as the director (or the client), the fixture's
// chats plus `extra` messages.
struct Chat {
    ScreenFrame s;
    ChatScreen* screen = nullptr;
    // Counts the messages echo() has taken in and numbers their ids, so the first one posted
    // becomes srv-1.
    int posted = 0;

    explicit Chat(bool asClient = false, const QJsonArray& extra = {})
    {
        QVERIFY(s.load());
        // The state is filled before anyone signs in. A test that changes it later and needs the
        // store to know before the screen opens has to call sync() itself.
        s.f.state = placeState(s.f.clock.now(), extra);
        if (asClient) {
            s.f.me = obj("{}");
            s.f.signIn(chatfix::client);
        } else {
            s.f.signIn(chatfix::director);
        }
    }

    // Without arguments this is the client's own conversation; the director names the client by
    // phone or by booking, and with neither gets a read-only conversation. A second call shows a
    // new screen in the same frame and moves `screen` to it, so pointers to the earlier one should
    // not be used afterwards.
    ChatScreen* open(std::optional<QString> phone = std::nullopt, std::optional<QString> name = std::nullopt,
                     std::optional<Booking> booking = std::nullopt)
    {
        screen = s.show(new ChatScreen(*s.f.store, *s.f.store->salonById(u"p1"_s), std::move(booking), std::move(phone),
                                       std::move(name)));
        // One turn of the event loop lets work queued by showing the screen run before the test
        // looks at it.
        QTest::qWait(0);
        return screen;
    }

    // The server takes posted messages into the state, as the service does.
    void echo()
    {
        // The handler keeps `this`, so the Chat has to outlive its requests. The reply's body is
        // an empty object: the new id, such as srv-1, can reach the screen only through the state.
        s.f.server.on("POST", "/chats/p1/messages").handle([this](const RecordedRequest& r) {
            QJsonObject body = r.json.toObject();
            QJsonObject m{{u"id"_s, u"srv-"_s + QString::number(++posted)},
                          {u"senderRole"_s, body.value("senderRole"_L1)},
                          {u"clientPhone"_s, body.value("clientPhone"_L1)},
                          {u"clientName"_s, body.value("clientName"_L1)},
                          {u"text"_s, body.value("text"_L1)},
                          {u"time"_s, toUtcIso(s.f.clock.now())}};
            if (body.contains("photo"_L1))
                m.insert(u"photo"_s, body.value("photo"_L1));
            // The status is the server's to give: the client sends only the booking and the
            // amount, and the stored receipt starts as pending.
            if (body.value("receipt"_L1).isObject()) {
                QJsonObject receipt = body.value("receipt"_L1).toObject();
                receipt.insert(u"status"_s, u"pending"_s);
                m.insert(u"receipt"_s, receipt);
            }
            setMessages([&](QJsonArray& list) { list.append(m); });
            return FakeReply::json(201, QJsonObject{});
        });
    }

    // Changes the server's state only; the screen learns of it when the store next reads it.
    // QJsonObject and QJsonArray are values, so the changed list has to be put back into `chats`,
    // and `chats` into the state, or the change would be lost with the copies.
    void setMessages(const std::function<void(QJsonArray&)>& change)
    {
        QJsonObject chats = s.f.state.value("chats"_L1).toObject();
        QJsonArray list = chats.value("p1"_L1).toArray();
        change(list);
        chats.insert(u"p1"_s, list);
        s.f.state.insert(u"chats"_s, chats);
    }

    // The ids in the order the screen holds them, for comparing the conversation before and after
    // an action.
    QStringList ids() const
    {
        QStringList out;
        for (const ChatMessage& m : screen->messages())
            out << m.id;
        return out;
    }

    // A long press on the message's bubble: the menu key on its row.
    void pressLong(const QString& id)
    {
        const int row = screen->rowOf(id);
        QVERIFY(row >= 0);
        // The menu key acts on the current row and not on the point in the event, so the row is
        // made current first. The list keeps it current afterwards, which keyboard() relies on
        // when it presses Enter.
        screen->list()->setCurrentRow(row);
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(10, 10), QPoint(10, 10));
        QCoreApplication::sendEvent(screen->list(), &e);
    }

    // Goes after pressLong() or another call that opens the action sheet. The sheet may take a
    // moment to appear, hence the wait; its rows are found by object name, such as action_copy.
    void chooseAction(const QString& name)
    {
        QTRY_VERIFY(openSheet(s));
        auto* row = openSheet(s)->findChild<ActionSheetRow*>(name);
        QVERIFY2(row, qPrintable(name));
        row->activate();
    }

    // Inserts at the cursor as typing would, so text already in the field stays;
    // composer()->setText() replaces it.
    void type(const QString& text) { screen->composer()->editor()->insertPlainText(text); }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test of the same name. A row's columns are read back with QFETCH by name and type, so
// both have to agree in the two places.
class TestChatScreen : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;
    // Its list of calls is not cleared in init(), so tests look at the last call and do not count
    // them.
    FakePhotoPicker picker;

private Q_SLOTS:
    void initTestCase()
    {
        // The kit and the photo code are handed pointers to members of this object, which
        // therefore has to live as long as they are in use.
        setUpKit(&haptics);
        photo::setPicker(&picker);
    }
    // The picker is a member, so the pointer to it is taken back before the object goes.
    void cleanupTestCase() { photo::setPicker(nullptr); }
    // Runs before each test and before each row of a data-driven one, so a test may change the
    // picker without undoing it.
    void init()
    {
        resetKit(haptics);
        // By default one picture is picked; a test that wants the user to pick nothing empties the
        // list.
        picker.next = {PickedFile{u"a.png"_s, photoBytes(Qt::red, Qt::blue)}};
        picker.fails = false;
    }

    // A text shows at once as a local message and gives way to the server's copy; the list is at
    // its end afterwards.
    void sendText()
    {
        Chat c(true);
        c.echo();
        ChatScreen* screen = c.open();
        // With an empty composer there is nothing to send, and the button is off.
        QVERIFY(!c.s.find<DSPressable>(u"sendMessage"_s)->isInteractive());
        c.type(u"  Можно на пятницу?  "_s);
        QVERIFY(c.s.tap(u"sendMessage"_s));
        // No waiting here: the local message has to be in the list by the time the tap returns,
        // before the server could have answered. Its text has lost the two spaces on either side.
        QVERIFY(screen->messages().last().id.startsWith(u"local-"));
        QCOMPARE(screen->messages().last().text, u"Можно на пятницу?"_s);
        QCOMPARE(screen->composer()->text(), QString());
        // The local message is gone from the end of the list once the state brings the server's
        // copy; srv-1 is the first id echo() gives.
        QTRY_COMPARE(screen->messages().last().id, u"srv-1"_s);
        const QJsonObject body = c.s.f.sent("POST", "/chats/p1/messages").first().json.toObject();
        // The whole object is compared, so an extra key, such as an empty photo or receipt, would
        // fail the test too.
        QCOMPARE(body, obj(R"({"senderRole":"client","clientPhone":"0700000001","clientName":"Нурлан","text":"Можно на пятницу?"})"));
        QScrollBar* bar = screen->list()->verticalScrollBar();
        // The scroll range grows only when the new row has been laid out, so the position is
        // awaited.
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // A chat answered by keyboard alone: Enter in the field breaks the line and sends nothing;
    // Tab reaches the send button, and Enter on it sends and goes back to the field.
    void answerByKeyboard()
    {
        Chat c(false);
        c.echo();
        ChatScreen* screen = c.open(nurlan);
        // Qt reports a focus widget only inside the active window; without this the focus checks
        // below would see nothing.
        QApplication::setActiveWindow(c.s.nav.get());
        screen->composer()->editor()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(screen->composer()->editor(), u"Yes"_s);
        QTest::keyClick(screen->composer()->editor(), Qt::Key_Return);
        QTest::keyClicks(screen->composer()->editor(), u"at 10"_s);
        // The line break stays inside the text: only white space around the whole message is cut,
        // not what stands within it.
        QCOMPARE(screen->composer()->text(), u"Yes\nat 10"_s);
        QVERIFY(c.s.f.sent("POST", "/chats/p1/messages").isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // QCOMPARE wants both sides of one type, hence the cast to QWidget*.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen->sendButton()));
        QTest::keyClick(screen->sendButton(), Qt::Key_Return);
        QCOMPARE(screen->composer()->text(), QString());
        // The button turns off with the text; the keyboard is back in the field, ready to type.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen->composer()->editor()));
        // Exactly one request: Enter on the button must not send the message twice, nor may the
        // Enter in the field have sent it.
        QTRY_COMPARE(c.s.f.sent("POST", "/chats/p1/messages").size(), 1);
        QCOMPARE(c.s.f.sent("POST", "/chats/p1/messages").first().json.toObject().value("text"_L1).toString(),
                 u"Yes\nat 10"_s);
        // Lets the requests end before the Chat they belong to is destroyed.
        QTRY_VERIFY(c.s.f.store->isIdle());
    }

    // A photo shows at once and is confirmed by the pass; while it goes the buttons wait.
    void sendPhoto()
    {
        Chat c(true);
        c.echo();
        // A held reply waits for releaseHeld(), which gives the test time to look at the screen
        // while the photo is still on its way.
        c.s.f.server.on("POST", "/chats/p1/messages").reply(FakeReply::json(201, QJsonObject{}).held());
        ChatScreen* screen = c.open();
        c.s.tap(u"attachPhoto"_s);
        QTRY_VERIFY(screen->isSending());
        // A message carries one photo, so the picker is asked for one, with its larger side
        // limited to 1280.
        QCOMPARE(picker.calls.last().limit, 1);
        QCOMPARE(picker.calls.last().maxSide, 1280.0);
        // A copy, because the local message leaves the screen's list later while its photo is
        // still needed for the server's copy.
        const ChatMessage local = screen->messages().last();
        QVERIFY(local.id.startsWith(u"local-"));
        // The picked file is named a.png, yet the photo goes out as a JPEG data URL inside the
        // message's JSON.
        QVERIFY(local.photo && local.photo->startsWith(u"data:image/jpeg;base64,"));
        QVERIFY(!c.s.find<DSPressable>(u"attachPhoto"_s)->isInteractive());
        QVERIFY(!c.s.find<DSPressable>(u"attachReceipt"_s)->isInteractive());
        // The held reply is confirmed; the state then holds the server's copy.
        c.setMessages([&](QJsonArray& list) {
            // Added before the reply is released, so that the read of the state that follows the
            // confirmation already finds it.
            list.append(message(u"srv-photo"_s, true, nurlan, u"Нурлан"_s, QString(), c.s.f.clock.now(),
                                {{u"photo"_s, *local.photo}}));
        });
        // The request has to have reached the server first: released too early, there would be no
        // held reply to let go.
        QTRY_COMPARE(c.s.f.server.heldCount(), 1);
        c.s.f.server.releaseHeld();
        QTRY_VERIFY(!screen->isSending());
        QTRY_COMPARE(screen->messages().last().id, u"srv-photo"_s);
        QVERIFY(c.s.find<DSPressable>(u"attachPhoto"_s)->isInteractive());
        QVERIFY(toasts(c.s).isEmpty());
    }

    void failedPhoto()
    {
        Chat c(true);
        // "drop" stands for a lost connection: the request gets no answer.
        c.s.f.answer("POST", "/chats/p1/messages", "drop");
        ChatScreen* screen = c.open();
        const QStringList before = c.ids();
        c.s.tap(u"attachPhoto"_s);
        QTRY_COMPARE(toasts(c.s), QStringList{u"Фото не отправилось. Проверьте интернет."_s});
        // The local photo message is taken out again, so the list is as it was before the tap.
        QCOMPARE(c.ids(), before);
        QVERIFY(!screen->isSending());
        // Nothing picked: nothing at all.
        picker.next = {};
        // The failed photo has already been recorded as a request, so the second attempt is
        // measured against this count and not against zero.
        const int posts = int(c.s.f.sent("POST", "/chats/p1/messages").size());
        c.s.tap(u"attachPhoto"_s);
        QTRY_VERIFY(c.s.f.store->isIdle());
        QCOMPARE(c.s.f.sent("POST", "/chats/p1/messages").size(), posts);
    }

    // What a long press offers, by message.
    void actionsOffered_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QStringList>("offered");
        // The messages' ages are counted back from this moment, so it has to agree with the time
        // the fixture's clock shows.
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        const QStringList all{u"action_pin"_s, u"action_edit"_s, u"action_copy"_s, u"action_delete"_s};
        // The second argument of message() says whether the client wrote it. Here the director
        // looks on, so false means an own message, and at 60 seconds it can still be changed.
        QTest::addRow("own, a minute old") << message(u"x"_s, false, nurlan, QString(), u"Да"_s, now.addSecs(-60)) << all;
        // 300 seconds is exactly the limit and already too late: edit and delete go together,
        // while pin and copy have no time limit.
        QTest::addRow("own, five minutes old")
            << message(u"x"_s, false, nurlan, QString(), u"Да"_s, now.addSecs(-300))
            << QStringList{u"action_pin"_s, u"action_copy"_s};
        QTest::addRow("the client's") << message(u"x"_s, true, nurlan, QString(), u"Да"_s, now.addSecs(-60))
                                      << QStringList{u"action_pin"_s, u"action_copy"_s};
        // Without text there is nothing to copy or to edit, but an own photo one minute old can
        // still be deleted.
        QTest::addRow("own photo without text")
            << message(u"x"_s, false, nurlan, QString(), QString(), now.addSecs(-60), {{u"photo"_s, u"/uploads/a.jpg"_s}})
            << QStringList{u"action_pin"_s, u"action_delete"_s};
        QTest::addRow("a receipt")
            << message(u"x"_s, true, nurlan, QString(), u"Чек об оплате"_s, now.addSecs(-60),
                       {{u"receipt"_s, QJsonObject{{u"status"_s, u"pending"_s}}}})
            << QStringList{u"action_pin"_s, u"action_copy"_s};
    }
    void actionsOffered()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QStringList, offered);
        Chat c(false, QJsonArray{message});
        c.open(nurlan);
        c.pressLong(u"x"_s);
        QTRY_VERIFY(openSheet(c.s));
        // Lists are compared in order, so the sequence of the rows in the sheet is checked as well
        // as their choice.
        QCOMPARE(sheetChoices(c.s), offered);
        openSheet(c.s)->done(BottomSheet::Dismissed);
    }

    // A local message offers nothing; copy puts the text on the clipboard.
    void localAndCopy()
    {
        Chat c(true);
        // The held reply keeps the message local for as long as the test needs it.
        c.s.f.server.on("POST", "/chats/p1/messages").reply(FakeReply::json(201, QJsonObject{}).held());
        ChatScreen* screen = c.open();
        c.type(u"Привет"_s);
        c.s.tap(u"sendMessage"_s);
        screen->openActions(screen->messages().last().id);
        // Gives a sheet the chance to open; checked without this turn of the event loop, its
        // absence would prove little.
        QTest::qWait(0);
        QVERIFY(!openSheet(c.s));
        QTRY_COMPARE(c.s.f.server.heldCount(), 1);
        c.s.f.server.releaseHeld();
        QTRY_VERIFY(c.s.f.store->isIdle());
        c.pressLong(u"m3"_s);
        c.chooseAction(u"action_copy"_s);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"Тогда оставим как есть, спасибо!"_s);
    }

    // Changes the server refuses, or that fail, get their words; a delete that goes through says so.
    void changes_data()
    {
        // `reply` is written as a status with an optional body, or as "drop"; `shown` lists all
        // the toasts expected, so an empty list means that none may appear.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addRow("edit, window passed") << u"action_edit"_s << QByteArray("PATCH")
                                             << QByteArray(R"(409 {"error":"edit_window_passed"})")
                                             << QStringList{u"Изменить или удалить можно в течение 5 минут после отправки"_s};
        QTest::addRow("edit, no connection") << u"action_edit"_s << QByteArray("PATCH") << QByteArray("drop")
                                             << QStringList{u"Не получилось. Проверьте интернет."_s};
        // A saved edit shows in the bubble itself, so no toast goes with it.
        QTest::addRow("edit saved") << u"action_edit"_s << QByteArray("PATCH") << QByteArray("204") << QStringList{};
        QTest::addRow("deleted") << u"action_delete"_s << QByteArray("DELETE") << QByteArray("204")
                                 << QStringList{u"Сообщение удалено"_s};
        // Only the passed edit window has words of its own; a 403 gets the same text as a lost
        // connection.
        QTest::addRow("delete refused") << u"action_delete"_s << QByteArray("DELETE") << QByteArray("403 {}")
                                        << QStringList{u"Не получилось. Проверьте интернет."_s};
    }
    void changes()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        Chat c(false, QJsonArray{message(u"x"_s, false, nurlan, QString(), u"Завтра в 11"_s, now.addSecs(-60))});
        // Removing the last entry works because the message came in as `extra` and stands at the
        // end of the place's list. The row's values are captured by copy, the Chat by reference.
        c.s.f.server.on(method, "/chats/p1/messages/x").handle([&c, method, reply](const RecordedRequest&) {
            // The server forgets a deleted message.
            if (method == "DELETE" && reply == "204")
                c.setMessages([](QJsonArray& list) { list.removeAt(list.size() - 1); });
            return StoreFixture::scripted(reply);
        });
        ChatScreen* screen = c.open(nurlan);
        c.pressLong(u"x"_s);
        c.chooseAction(action);
        if (action == u"action_edit") {
            // The action sheet gives way to the edit sheet. Waiting for the save button makes sure
            // that openSheet() below returns the second one, which holds the field.
            QTRY_VERIFY(sheetButton(c.s, u"Сохранить"_s));
            auto* field = openSheet(c.s)->findChild<DSField*>(u"editMessage"_s);
            QCOMPARE(field->text(), u"Завтра в 11"_s);
            // The two spaces on either side must not reach the server: the PATCH below is expected
            // to carry the text without them.
            field->textEdit()->setPlainText(u"  Завтра в 12  "_s);
            sheetButton(c.s, u"Сохранить"_s)->activate();
        }
        QTRY_VERIFY(!c.s.f.sent(method, "/chats/p1/messages/x").isEmpty());
        // Matters most for the rows that expect no toast: an empty list proves something only once
        // the answer has been dealt with.
        QTRY_VERIFY(c.s.f.store->isIdle());
        QTRY_COMPARE(toasts(c.s), shown);
        if (method == "PATCH")
            QCOMPARE(c.s.f.sent(method, "/chats/p1/messages/x").first().json, json(R"({"text":"Завтра в 12"})"));
        // Only a delete the server accepted takes the message away. After a refused delete, as
        // after any edit, it has to be in the list still.
        const bool removed = action == u"action_delete" && reply == "204";
        QCOMPARE(screen->rowOf(u"x"_s) < 0, removed);
    }

    // An edit that changes nothing sends nothing.
    void unchangedEdit()
    {
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        Chat c(false, QJsonArray{message(u"x"_s, false, nurlan, QString(), u"Да"_s, now.addSecs(-60))});
        c.open(nurlan);
        c.pressLong(u"x"_s);
        c.chooseAction(u"action_edit"_s);
        QTRY_VERIFY(sheetButton(c.s, u"Сохранить"_s));
        // Cut to "Да", the text equals the old one, so the comparison is made after trimming and
        // the sheet closes without a PATCH.
        openSheet(c.s)->findChild<DSField*>(u"editMessage"_s)->textEdit()->setPlainText(u" Да "_s);
        sheetButton(c.s, u"Сохранить"_s)->activate();
        QTRY_VERIFY(!openSheet(c.s));
        QTRY_VERIFY(c.s.f.store->isIdle());
        QVERIFY(c.s.f.sent("PATCH", "/chats/p1/messages/x").isEmpty());
    }

    // The banner shows the last pinned message; unpinning it shows the one pinned before.
    void pinAndUnpin()
    {
        Chat c(false);
        // Plays the server's part for both directions: pinning stamps the message with the clock's
        // time, unpinning removes the key altogether.
        c.s.f.server.on("POST", "/chats/p1/messages/m4/pin").handle([&c](const RecordedRequest& r) {
            const bool pinned = r.json.toObject().value("pinned"_L1).toBool();
            c.setMessages([&](QJsonArray& list) {
                for (int i = 0; i < list.size(); ++i) {
                    QJsonObject m = list.at(i).toObject();
                    if (m.value("id"_L1) == u"m4"_s) {
                        if (pinned)
                            m.insert(u"pinnedAt"_s, toUtcIso(c.s.f.clock.now()));
                        else
                            m.remove(u"pinnedAt"_s);
                        // `m` is a copy of the entry, so it is written back into the list.
                        list[i] = m;
                    }
                }
            });
            return FakeReply::empty(204);
        });
        ChatScreen* screen = c.open(nurlan);
        QVERIFY(screen->pinnedBanner()->isVisible());
        // This is the text of m3: the fixture's conversation starts with that message pinned.
        QCOMPARE(c.s.find<DSText>(u"pinnedText"_s)->plain(), u"Тогда оставим как есть, спасибо!"_s);
        c.pressLong(u"m4"_s);
        c.chooseAction(u"action_pin"_s);
        // m4 gets its pin from the current clock, later than the one on m3, so it takes the banner
        // over.
        QTRY_COMPARE(c.s.find<DSText>(u"pinnedText"_s)->plain(), u"Хорошо, ждём вас завтра."_s);
        QCOMPARE(c.s.f.sent("POST", "/chats/p1/messages/m4/pin").first().json, json(R"({"pinned":true})"));
        QVERIFY(c.s.tap(u"unpin"_s));
        QTRY_COMPARE(c.s.f.sent("POST", "/chats/p1/messages/m4/pin").size(), 2);
        QCOMPARE(c.s.f.sent("POST", "/chats/p1/messages/m4/pin").last().json, json(R"({"pinned":false})"));
        // m3 kept its own pin all along, so the banner goes back to it and does not disappear.
        QTRY_COMPARE(c.s.find<DSText>(u"pinnedText"_s)->plain(), u"Тогда оставим как есть, спасибо!"_s);
    }

    // A draft outlives the screen and comes back into an empty composer only.
    void draftRestored()
    {
        Chat c(false);
        ChatScreen* first = c.open(nurlan);
        c.type(u"Напомню завтра"_s);
        // The store has the draft as soon as it is typed, with no wait for a write.
        QCOMPARE(c.s.f.store->chatDraft(first->draftKey()), u"Напомню завтра"_s);
        // A new home widget takes the place of the screen, so `first` must not be used from here
        // on.
        c.s.nav->setHome(new QWidget);
        // Moves the fake clock past the store's delay for writing drafts, with the screen that
        // made the draft already gone.
        c.s.f.clock.advance(AppStore::draftWriteMs);

        // The same phone written with spaces finds the draft, so the key does not depend on how
        // the number is spelled.
        ChatScreen* again = c.open(u"0700 000 001"_s);
        QTRY_COMPARE(again->composer()->text(), u"Напомню завтра"_s);

        // Built by hand because the text has to be in the composer before the screen is shown, and
        // open() would show it first. `screen` in the Chat is not moved, so the test goes on with
        // `typed`.
        auto* typed = new ChatScreen(*c.s.f.store, *c.s.f.store->salonById(u"p1"_s), std::nullopt, nurlan);
        typed->composer()->setText(u"Своё"_s);
        c.s.show(typed);
        // Leaves time for a restored draft to arrive, which would overwrite the text if the check
        // for an empty composer were not kept.
        QTest::qWait(10);
        QCOMPARE(typed->composer()->text(), u"Своё"_s);
        // Sending removes it.
        typed->composer()->setText(u"Напомню завтра"_s);
        QVERIFY(c.s.tap(u"sendMessage"_s));
        // Empty as soon as the tap returns: the draft goes with the sending, not with the server's
        // answer.
        QCOMPARE(c.s.f.store->chatDraft(typed->draftKey()), QString());
    }

    // A client sends a receipt for a visit with an amount; the form can be dismissed too.
    void sendReceipt()
    {
        Chat c(true);
        c.echo();
        ChatScreen* screen = c.open();
        c.s.tap(u"attachReceipt"_s);
        // The form is looked for along with the sheet, since an open sheet may not be the one with
        // the form.
        QTRY_VERIFY(openSheet(c.s) && openSheet(c.s)->findChild<ReceiptForm*>());
        ReceiptForm* form = openSheet(c.s)->findChild<ReceiptForm*>();
        // The client's visit b1 is chosen from the start, so a receipt can be sent without
        // touching the picker.
        QCOMPARE(form->chosenVisit(), u"b1"_s);
        QCOMPARE(form->visitPicker()->entries().size(), 2); // the visit, then "Без записи"
        // The spaces and the currency word are dropped: "1 500 сом" goes out as the number 1500.
        form->amountField()->lineEdit()->insert(u"1 500 сом"_s);
        form->sendButton()->activate();
        QTRY_VERIFY(!c.s.f.sent("POST", "/chats/p1/messages").isEmpty());
        const QJsonObject body = c.s.f.sent("POST", "/chats/p1/messages").first().json.toObject();
        QCOMPARE(body.value("receipt"_L1).toObject(), obj(R"({"bookingId":"b1","amount":1500})"));
        // A receipt sent without words of the client's own carries this standard text.
        QCOMPARE(body.value("text"_L1).toString(), u"Чек об оплате"_s);
        QTRY_COMPARE(screen->messages().last().id, u"srv-1"_s);
        QCOMPARE(screen->messages().last().receipt->value("status"_L1).toString(), u"pending"_s);

        // The attach buttons are off while something is being sent, so the next tap would find
        // nothing to press.
        QTRY_VERIFY(!screen->isSending());
        QVERIFY(c.s.tap(u"attachReceipt"_s));
        QTRY_VERIFY(openSheet(c.s) && openSheet(c.s)->findChild<ReceiptForm*>());
        // The earlier form belonged to a sheet that has closed, so it is looked up again.
        form = openSheet(c.s)->findChild<ReceiptForm*>();
        form->visitPicker()->openPopup();
        // "Без записи", and no amount.
        form->visitPicker()->popup()->chosen(1);
        // Entry 1 is the one without a visit; as the chosen visit it reads as an empty string.
        QCOMPARE(form->chosenVisit(), QString());
        form->sendButton()->activate();
        QTRY_COMPARE(c.s.f.sent("POST", "/chats/p1/messages").size(), 2);
        // Both keys are sent as null and not left out, which a comparison of the whole object
        // tells apart.
        QCOMPARE(c.s.f.sent("POST", "/chats/p1/messages").last().json.toObject().value("receipt"_L1).toObject(),
                 obj(R"({"bookingId":null,"amount":null})"));
        QTRY_VERIFY(c.s.f.store->isIdle());
        QTRY_VERIFY(!screen->isSending());
        QVERIFY(c.s.tap(u"attachReceipt"_s));
        QTRY_VERIFY(openSheet(c.s) && openSheet(c.s)->findChild<ReceiptForm*>());
        openSheet(c.s)->done(BottomSheet::Dismissed);
        QTRY_VERIFY(!openSheet(c.s));
        QTRY_VERIFY(c.s.f.store->isIdle());
        // Still the two receipts sent above; the dismissed form has added none.
        QCOMPARE(c.s.f.sent("POST", "/chats/p1/messages").size(), 2);
        QVERIFY(!screen->isSending());
    }

    // Staff accept with the amount that arrived, or reject with a reason.
    void decide_data()
    {
        // An empty `typed` leaves the field as the sheet filled it, and a newline at its end means
        // Enter instead of the button. An empty `sent` means that no request may go out.
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("toast");
        // The receipt came with 1500.7 and the field offers 1500, so accepting it untouched sends
        // the whole number.
        QTest::addRow("accept as prefilled") << true << QString() << QByteArray("204")
                                             << QByteArray(R"({"action":"accept","amount":1500})") << u"Предоплата принята"_s;
        QTest::addRow("accept another amount") << true << u"1 200"_s << QByteArray("204")
                                               << QByteArray(R"({"action":"accept","amount":1200})")
                                               << u"Предоплата принята"_s;
        // Zero is turned down in the app: the toast asks for an amount and nothing is sent.
        QTest::addRow("accept nothing") << true << u"0"_s << QByteArray("204") << QByteArray() << u"Укажите сумму предоплаты."_s;
        // Twenty nines do not fit into a 64-bit integer; such an amount is refused like a missing
        // one and must not wrap round to some other number.
        QTest::addRow("accept too much") << true << u"99999999999999999999"_s << QByteArray("204") << QByteArray()
                                         << u"Укажите сумму предоплаты."_s;
        // The reason is free text: the outer spaces are cut, but unlike an amount it keeps its
        // digits, words and inner spaces.
        QTest::addRow("reject with a reason") << false << u" не пришло 2 платежа "_s << QByteArray("204")
                                              << QByteArray(R"({"action":"reject","note":"не пришло 2 платежа"})")
                                              << u"Клиенту отправлено"_s;
        // Without a reason the request has no `note` key at all.
        QTest::addRow("reject fails") << false << QString() << QByteArray("drop") << QByteArray(R"({"action":"reject"})")
                                      << u"Не удалось сохранить"_s;
        // Enter in the sheet's one field runs its button.
        QTest::addRow("accept with Enter") << true << u"1 300\n"_s << QByteArray("204")
                                           << QByteArray(R"({"action":"accept","amount":1300})")
                                           << u"Предоплата принята"_s;
        QTest::addRow("reject with Enter") << false << u"нет\n"_s << QByteArray("204")
                                           << QByteArray(R"({"action":"reject","note":"нет"})") << u"Клиенту отправлено"_s;
    }
    void decide()
    {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, sent);
        QFETCH(QString, toast);
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        Chat c(false, QJsonArray{message(u"r"_s, true, nurlan, u"Нурлан"_s, u"Чек об оплате"_s, now.addSecs(-60),
                                         {{u"photo"_s, u"/uploads/r.jpg"_s},
                                          {u"receipt"_s, obj(R"({"bookingId":"b1","amount":1500.7,"status":"pending"})")}})});
        c.s.f.answer("POST", "/chats/p1/messages/r/receipt", reply);
        ChatScreen* screen = c.open(nurlan);
        const int row = screen->rowOf(u"r"_s);
        screen->list()->scrollToRow(row);
        // The cast below needs a widget that exists, and the row may get its controls only after
        // it has been scrolled into view.
        QTRY_VERIFY(screen->list()->widgetForRow(row));
        auto* controls = static_cast<chats::BubbleControls*>(screen->list()->widgetForRow(row));
        QVERIFY(controls->acceptButton()->isVisible());
        (accept ? controls->acceptButton() : controls->rejectButton())->activate();
        const QString confirm = accept ? u"Принять"_s : u"Отправить"_s;
        QTRY_VERIFY(sheetButton(c.s, confirm));
        auto* field = openSheet(c.s)->findChild<DSField*>(accept ? u"acceptAmount"_s : u"rejectReason"_s);
        // The amount is offered from the receipt, without its fraction; the reason starts empty.
        QCOMPARE(field->text(), accept ? u"1500"_s : QString());
        const bool enter = typed.endsWith(u'\n');
        if (!typed.isEmpty()) {
            // Selected first so that the insertion replaces the prefilled amount: without it "1
            // 200" would be added to 1500.
            field->lineEdit()->selectAll();
            // The newline is only the mark for Enter and is cut off: "1 300\n" types "1 300", and
            // the key is pressed below.
            field->lineEdit()->insert(enter ? typed.chopped(1) : typed);
        }
        if (enter)
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        else
            sheetButton(c.s, confirm)->activate();
        QTRY_COMPARE(toasts(c.s), QStringList{toast});
        QTRY_VERIFY(c.s.f.store->isIdle());
        const QList<RecordedRequest> posts = c.s.f.sent("POST", "/chats/p1/messages/r/receipt");
        // The toast has been seen and the store is idle by now, so a request that was going to be
        // made would already be recorded.
        if (sent.isEmpty())
            QVERIFY(posts.isEmpty());
        else
            QCOMPARE(posts.first().json, json(sent));
    }

    // Only a client's pending receipt in work mode gets the buttons; outside work mode the
    // composer offers the receipt button instead.
    void decisionButtonsByMode()
    {
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        // Two pending receipts that differ in who sent them: r is the client's, p the place's.
        const QJsonArray extra{message(u"r"_s, true, nurlan, u"Нурлан"_s, u"Чек об оплате"_s, now.addSecs(-60),
                                       {{u"receipt"_s, obj(R"({"status":"pending"})")}}),
                               message(u"p"_s, false, nurlan, u"Нурлан"_s, u"Счёт"_s, now.addSecs(-30),
                                       {{u"receipt"_s, obj(R"({"status":"pending"})")}})};
        for (const bool asClient : {false, true}) {
            Chat c(asClient, extra);
            ChatScreen* screen = c.open(asClient ? std::nullopt : std::optional<QString>(nurlan));
            QCOMPARE(c.s.find<DSIconButton>(u"attachReceipt"_s)->isVisible(), asClient);
            // The director's row is waited for, as its buttons must appear. For the client the row
            // may have no widget at all, and `|| asClient` lets that pass.
            QTRY_VERIFY(screen->list()->widgetForRow(screen->rowOf(u"r"_s)) || asClient);
            auto* client = qobject_cast<chats::BubbleControls*>(screen->list()->widgetForRow(screen->rowOf(u"r"_s)));
            // qobject_cast gives null for a missing widget, so "no controls" and "controls without
            // the button" both count as not offered.
            QCOMPARE(client && client->acceptButton()->isVisible(), !asClient);
            // A receipt the place sent has no buttons (and no photo: no controls at all).
            QVERIFY(!screen->list()->widgetForRow(screen->rowOf(u"p"_s)));
        }
    }

    // In work mode a conversation without the client's phone digits is read-only; the report menu
    // waits until the client has written.
    void readOnlyAndMenu()
    {
        Chat c(false);
        ChatScreen* screen = c.open(std::nullopt, u"Гость"_s);
        QVERIFY(screen->isReadOnly());
        // It holds the messages without a phone, none of a client's.
        QVERIFY(screen->rowOf(u"m6"_s) >= 0);
        // These belong to conversations that have a phone; rowOf() gives -1 for a message the
        // screen does not hold.
        for (const char* id : {"m1", "m4", "m5"})
            QCOMPARE(screen->rowOf(QString::fromLatin1(id)), -1);
        QVERIFY(!screen->composer()->isEnabled());
        QVERIFY(!c.s.find<DSPressable>(u"attachPhoto"_s)->isInteractive());
        QVERIFY(c.s.find<DSText>(u"readOnlyHint"_s)->isVisible());
        // Setting the text from code works on the disabled field too, so the send button has to
        // stay off for a reason other than an empty text.
        screen->composer()->setText(u"x"_s);
        QVERIFY(!c.s.find<DSPressable>(u"sendMessage"_s)->isInteractive());
        // Called directly, past the button that is off: the method itself has to refuse in a
        // read-only conversation.
        screen->sendText();
        QCOMPARE(c.s.f.sent("POST", "/chats/p1/messages").size(), 0);

        Chat fresh(false);
        fresh.s.f.state.insert(u"chats"_s, QJsonObject{});
        // Signing in came before the state was emptied, so the store has to read it again before
        // the screen opens.
        fresh.s.f.sync();
        ChatScreen* empty = fresh.open(u"0700000009"_s, u"Бек"_s);
        QVERIFY(!empty->isReadOnly());
        // The client has written nothing yet, so there is no message a report could point to.
        QVERIFY(!empty->safetyMenu());
        QVERIFY(fresh.s.find<QWidget>(u"chatEmpty"_s)->isVisible());
        QCOMPARE(empty->appBar()->title(), u"Бек"_s);

        // Back in the first Chat, where this screen takes the place of the read-only one.
        ChatScreen* talked = c.open(nurlan);
        QVERIFY(talked->safetyMenu());
        QCOMPARE(talked->safetyMenu()->settings().reportTarget.id, u"m3"_s);
        QCOMPARE(talked->safetyMenu()->settings().providerId, std::optional<QString>(u"p1"_s));
    }

    // Opening clears the place's unread mark; the booking card names its state.
    void openingAndBookingCard()
    {
        Chat c(false);
        c.setMessages([&](QJsonArray& list) {
            list.append(message(u"late"_s, true, nurlan, u"Нурлан"_s, u"Я уже еду"_s, c.s.f.clock.now()));
        });
        // The store has to know the new message before the screen opens; otherwise there would be
        // no unread mark to clear.
        c.s.f.sync();
        QVERIFY(c.s.f.store->unreadChats().contains(u"p1"_s));
        // Only the booking is given: the client's phone and the title have to be taken from it.
        ChatScreen* screen = c.open(std::nullopt, std::nullopt, c.s.f.store->bookingById(u"b1"_s));
        QTRY_VERIFY(!c.s.f.store->unreadChats().contains(u"p1"_s));
        QCOMPARE(screen->peerPhoneOf(), std::optional<QString>(nurlan));
        QCOMPARE(screen->appBar()->title(), u"Нурлан"_s);
        QVERIFY(c.s.find<QWidget>(u"bookingCard"_s)->isVisible());
        QCOMPARE(c.s.nav->findChild<DSBadge*>()->accessibleText(), statusText(BookingStatus::booked, true));
    }

    // Every control of the conversation is a named Tab stop, the kit's with their focus ring; a
    // bubble's actions open from the keyboard (the menu key), its photo with Enter.
    void keyboard()
    {
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        Chat c(false, QJsonArray{message(u"r"_s, true, nurlan, u"Нурлан"_s, u"Чек об оплате"_s, now.addSecs(-60),
                                         {{u"photo"_s, photoText(Qt::white, Qt::gray)},
                                          {u"receipt"_s, obj(R"({"status":"pending"})")}})});
        ChatScreen* screen = c.open(nurlan, std::nullopt, c.s.f.store->bookingById(u"b1"_s));
        // With text in the field the send button is on and so becomes one of the targets gathered
        // below.
        screen->composer()->setText(u"Да"_s);
        // The targets are gathered once, so the bubble's buttons have to exist by then.
        QTRY_VERIFY(screen->list()->widgetForRow(screen->rowOf(u"r"_s)));
        QList<QWidget*> targets;
        // Whatever is visible, enabled and able to take the focus has to be reachable; the list is
        // taken from the screen itself, so a new control is covered without a change here.
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            if (w->isVisible() && w->focusPolicy() != Qt::NoFocus && w->isEnabled())
                targets << w;
        }
        QApplication::setActiveWindow(c.s.nav.get());
        c.s.nav->setFocus();
        QList<QWidget*> stops;
        // Enough presses to go round more than once, as the frame's own stops come in between: 8
        // targets give 3 * 8 + 5 = 29.
        for (int i = 0; i < 3 * int(targets.size()) + 5; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            stops << stop;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(stop);
            // Holds for every stop on the way, the ones outside the screen included.
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), stop->metaObject()->className());
            if (auto* p = qobject_cast<DSPressable*>(stop))
                QVERIFY2(p->showsFocusRing(), qPrintable(p->accessibleText()));
        }
        for (QWidget* target : std::as_const(targets))
            QVERIFY2(reachedByTab(target, stops), qPrintable(target->objectName() + u' ' + QString::fromLatin1(target->metaObject()->className())));
        // The message field is named, with text in it too, and so is the field as a whole.
        QCOMPARE(QAccessible::queryAccessibleInterface(screen->composer()->editor())->text(QAccessible::Name),
                 u"Сообщение"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(screen->composer())->text(QAccessible::Name), u"Сообщение"_s);
        c.pressLong(u"r"_s);
        // The extra parentheses keep the macro from taking the comma inside the braces for one
        // between its arguments.
        QTRY_COMPARE(sheetChoices(c.s), (QStringList{u"action_pin"_s, u"action_copy"_s}));
        openSheet(c.s)->done(BottomSheet::Dismissed);
        // The sheet has to be gone before the list can take the focus and the key.
        QTRY_VERIFY(!openSheet(c.s));
        screen->list()->setFocus(Qt::TabFocusReason);
        // The row of r is still current from pressLong(), so Enter opens the photo of that
        // message.
        QTest::keyClick(screen->list(), Qt::Key_Return);
        // Searched from the window, because the pager need not be a child of the conversation
        // screen.
        QTRY_VERIFY(c.s.nav->window()->findChild<PhotoPager*>());
    }

    // The screen goes while its photo is on the way: the late answer touches nothing.
    void replyAfterTheScreenIsGone()
    {
        Chat c(true);
        c.s.f.server.on("POST", "/chats/p1/messages").reply(FakeReply::json(201, QJsonObject{}).held());
        ChatScreen* screen = c.open();
        c.s.tap(u"attachPhoto"_s);
        QTRY_VERIFY(screen->isSending());
        // Replaces the screen while its request is still open; `screen` must not be used after
        // this line.
        c.s.nav->setHome(new QWidget);
        QTRY_COMPARE(c.s.f.server.heldCount(), 1);
        c.s.f.server.releaseHeld();
        // Once the store is idle the late answer has been taken in, so the missing toast below
        // means that nothing was shown for it.
        QTRY_VERIFY(c.s.f.store->isIdle());
        QVERIFY(toasts(c.s).isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// declared in a .cpp file, so its generated .moc has to be included at the end.
QTEST_MAIN(TestChatScreen)
#include "test_chat_screen.moc"
