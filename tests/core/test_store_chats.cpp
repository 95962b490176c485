/*
 * Exercises the chat side of AppStore against a fake server and a clock moved by hand: drafts,
 * sending, changing and deleting messages, receipts, unread marks and hidden chats. Each test
 * builds its own StoreFixture, signs in as a client or on the place's side where the case needs
 * it, calls the store or its chatOps, and checks the requests sent, the chats shown or the actions
 * queued. A successful pass replaces the local chats with the served ones, so tests that look at a
 * purely local effect make GET /state fail after the sign-in.
 */
#include "core/app_store.h"
#include "core/ops_chats.h"
#include "core/store_keys.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// The three messages differ in their phone: m1 has the phone of the test client, m2 another
// client's, m3 none. A client with 0700000001 therefore sees m1 and m3, the place sees all three.
// The booking writes the same phone with spaces, which shows where a phone is passed on as
// written. p9 serves as a place that is not the user's own.
const char* const chatState = R"({
  "providers": [{"id": "p1", "name": "A"}, {"id": "p9", "name": "Elsewhere"}],
  "bookings": [{"id": "b1", "providerId": "p1", "clientName": "Нурлан", "clientPhone": "0700 000 001",
                "serviceIds": [], "startAt": "2025-03-06T05:00:00Z"}],
  "chats": {"p1": [{"id": "m1", "senderRole": "client", "clientPhone": "0700000001", "clientName": "Нурлан", "text": "Здравствуйте", "time": "2025-03-05T03:00:00Z"},
                   {"id": "m2", "senderRole": "provider", "clientPhone": "0700000002", "text": "Да", "time": "2025-03-05T03:10:00Z"},
                   {"id": "m3", "senderRole": "client", "text": "Общий", "time": "2025-03-05T03:20:00Z"}]}
})";

// A place without a chat gives an empty list, so a check that an id is absent also holds when the
// whole chat is gone.
QStringList messageIds(const AppStore& store, const QString& placeId)
{
    QStringList out;
    for (const ChatMessage& m : store.chats().value(placeId))
        out << m.id;
    return out;
}

// The state served from now on holds the place's answer m4 in p1's chat.
void servePlaceReply(StoreFixture& f)
{
    // JSON objects and arrays are values, so the list is copied out, extended and put back level
    // by level. The store sees nothing of it until the next pass. m4 has no phone, which makes it
    // visible to the client.
    QJsonObject chats = f.state.value("chats"_L1).toObject();
    QJsonArray list = chats.value("p1"_L1).toArray();
    list.append(obj(R"({"id":"m4","senderRole":"provider","text":"Ответ","time":"2025-03-05T03:30:00Z"})"));
    chats.insert(u"p1"_s, list);
    f.state.insert(u"chats"_s, chats);
}

// The empty me object gives the user no place to work for, so the store treats him as the client
// with this phone. Tests on the place's side call signIn() with the fixture's defaults instead.
void signInClient(StoreFixture& f)
{
    f.me = obj("{}");
    f.signIn(R"({"phone":"0700000001","name":"Нурлан"})");
}

} // namespace

class TestStoreChats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A client has one conversation with a place, so his key drops the phone: "p1|". On the
    // place's side the phone is part of the key in normal form: the spaces go and the leading 0
    // becomes 996, so 0700 000 002 gives 996700000002.
    void keysAndFilters()
    {
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        signInClient(f);
        QCOMPARE(f.store->chatKey(u"p1"_s, u"0700000002"_s), u"p1|"_s);
        // A client sees his own messages and those without a phone.
        QCOMPARE(messageIds(*f.store, u"p1"_s), (QStringList{u"m1"_s, u"m3"_s}));

        StoreFixture g;
        g.state = obj(chatState);
        QVERIFY(g.load());
        g.signIn();
        QCOMPARE(g.store->chatKey(u"p1"_s, u"0700 000 002"_s), u"p1|996700000002"_s);
        QCOMPARE(g.store->chatKey(u"p1"_s, std::nullopt), u"p1|"_s);
        QCOMPARE(messageIds(*g.store, u"p1"_s).size(), 3);
    }

    void drafts()
    {
        StoreFixture f;
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore&) { p.setText(Keys::chatDrafts, u"{broken"_s); }));
        QCOMPARE(f.store->chatDraft(u"p1"_s), QString()); // a broken preference reads as none
        f.store->saveChatDraft(u"p1"_s, u" при"_s);
        // The second save comes one millisecond before the first would be written and starts the
        // wait again. After another draftWriteMs - 1 the old text is still in the preferences, and
        // one millisecond more writes the newest draft.
        f.clock.advance(AppStore::draftWriteMs - 1);
        f.store->saveChatDraft(u"p1"_s, u" привет "_s);
        QCOMPARE(f.store->chatDraft(u"p1"_s), u" привет "_s);
        // Written once the typing pauses, not at every key.
        f.clock.advance(AppStore::draftWriteMs - 1);
        QCOMPARE(f.prefs->text(Keys::chatDrafts), std::optional<QString>(u"{broken"_s));
        f.clock.advance(1);
        // Before a sign-in the account part of the key is empty, hence "|p1". The spaces around
        // the text are kept, as the user may still be typing.
        QCOMPARE(obj(f.prefs->text(Keys::chatDrafts)->toUtf8()), obj(R"({"|p1":" привет "})"));
        // Another account keeps its own drafts.
        signInClient(f);
        QCOMPARE(f.store->chatDraft(u"p1"_s), QString()); // sign-in does not carry drafts over
        f.store->saveChatDraft(u"p1"_s, u"mine"_s);
        f.clock.advance(AppStore::draftWriteMs);
        // After the sign-in the key starts with the account's phone in normal form, which keeps
        // the drafts of two accounts on one device apart.
        QVERIFY(f.prefs->text(Keys::chatDrafts)->contains(u"996700000001|p1"));
        // A draft of nothing but spaces removes the entry instead of storing it. Saving or
        // removing a draft is no change to announce, so the count stays.
        const int before = f.changes;
        f.store->saveChatDraft(u"p1"_s, u"   "_s);
        QCOMPARE(f.store->chatDraft(u"p1"_s), QString());
        f.clock.advance(AppStore::draftWriteMs);
        QVERIFY(!f.prefs->text(Keys::chatDrafts)->contains(u"996700000001|p1"));
        QCOMPARE(f.changes, before);
    }

    // A draft still waiting to be written is not lost when the store ends, nor left for the next
    // account when this one signs out.
    void draftsAtTheEnd()
    {
        StoreFixture f;
        QVERIFY(f.load());
        signInClient(f);
        f.store->saveChatDraft(u"p1"_s, u"последнее"_s);
        // The clock has not moved since the save, so the text can only reach the preferences
        // because dispose writes what is waiting.
        f.store->dispose();
        QVERIFY(f.prefs->text(Keys::chatDrafts)->contains(u"последнее"));

        StoreFixture g;
        QVERIFY(g.load());
        signInClient(g);
        g.store->saveChatDraft(u"p1"_s, u"чужое"_s);
        g.store->signOut();
        // Moves past the moment at which the draft would have been written: a write left pending
        // by signOut would bring the text back and show here.
        g.clock.advance(AppStore::draftWriteMs);
        QVERIFY(!g.prefs->contains(Keys::chatDrafts));
        QCOMPARE(g.store->chatDraft(u"p1"_s), QString());
    }

    // A reply is a status with a body, or "drop" for a lost connection. The served state never
    // gains the message, so in the first two rows the following pass takes the local copy away;
    // only the lost connection leaves it shown.
    void sendMessage_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("localStays");
        QTest::addRow("accepted: the server's chat replaces it") << QByteArray(R"(201 {"id":"m9"})") << false << false;
        QTest::addRow("refused: it goes with the pass") << QByteArray(R"(403 {"error":"blocked"})") << false << false;
        QTest::addRow("no connection: stays and is queued") << QByteArray("drop") << true << true;
    }

    void sendMessage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, queued);
        QFETCH(bool, localStays);
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        signInClient(f);
        f.answer("POST", "/chats/p1/messages", reply);
        // The task is held and not yet awaited, because the local message must be in the chat as
        // soon as the call returns. It is copied now, since the pass may replace the list before
        // the id is looked up again.
        auto task = f.store->chatOps().sendMessage(*f.store->salonById(u"p1"_s), u"  Можно в 5?  "_s);
        const ChatMessage shown = f.store->chats().value(u"p1"_s).last();
        QVERIFY(shown.id.startsWith(u"local-"));
        QCOMPARE(shown.text, u"Можно в 5?"_s);
        QVERIFY(shown.fromClient);
        testutil::await(std::move(task));
        // The trimmed text is sent, and the phone goes out as it was at the sign-in, not in the
        // normal form used for keys.
        QCOMPARE(f.sent("POST", "/chats/p1/messages").first().json,
                 json(R"({"senderRole":"client","clientPhone":"0700000001","clientName":"Нурлан","text":"Можно в 5?"})"));
        QCOMPARE(messageIds(*f.store, u"p1"_s).contains(shown.id), localStays);
        const QList<QJsonObject> actions = f.store->pendingActions();
        // A queued action carries the id of the local message, which ties the waiting send to the
        // entry the user sees.
        QCOMPARE(actions.size(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(actions.first().value("kind"_L1), QJsonValue(u"message"_s));
            QCOMPARE(actions.first().value("id"_L1), QJsonValue(shown.id));
            QCOMPARE(actions.first().value("salonId"_L1), QJsonValue(u"p1"_s));
        }
    }

    // The text is blank once trimmed, so the call ends before it shows, announces or sends
    // anything. The two messages left are m1 and m3, the ones this client sees.
    void blankMessageDoesNothing()
    {
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        signInClient(f);
        const int before = f.changes;
        testutil::await(f.store->chatOps().sendMessage(*f.store->salonById(u"p1"_s), u"  \n "_s));
        QCOMPARE(messageIds(*f.store, u"p1"_s).size(), 2);
        QCOMPARE(f.changes, before);
        QVERIFY(f.sent("POST", "/chats/p1/messages").isEmpty());
    }

    void placeWritesToTheBookingsClient()
    {
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        f.signIn();
        f.answer("POST", "/chats/p1/messages", "201 {}");
        ChatPeer peer;
        // The booking alone is enough to address the client: his name and phone are taken from it,
        // and the phone is sent with its spaces as the booking has it.
        peer.booking = f.store->bookingById(u"b1"_s);
        testutil::await(f.store->chatOps().sendMessage(*f.store->salonById(u"p1"_s), u"Ждём"_s, peer));
        QCOMPARE(f.sent("POST", "/chats/p1/messages").first().json,
                 json(R"({"senderRole":"provider","clientPhone":"0700 000 001","clientName":"Нурлан","text":"Ждём"})"));
        // A name given in the peer wins over the one in the booking.
        peer.name = u"Другое имя"_s;
        testutil::await(f.store->chatOps().sendMessage(*f.store->salonById(u"p1"_s), u"Ок"_s, peer));
        QCOMPARE(f.sent("POST", "/chats/p1/messages").last().json.toObject().value("clientName"_L1),
                 QJsonValue(u"Другое имя"_s));
    }

    // A place that is not the user's own never speaks through this program.
    void noProviderMessagesForAForeignPlace()
    {
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        f.signIn();
        // The refusal has to come before any side effect: no request, no local message, not even
        // an empty chat entry for p9, and nothing queued for later.
        const Salon foreign = *f.store->salonById(u"p9"_s);
        testutil::await(f.store->chatOps().sendMessage(foreign, u"Привет"_s));
        QVERIFY(!testutil::await(f.store->chatOps().sendPhoto(foreign, u"data:image/jpeg;base64,AA"_s)));
        QVERIFY(f.sent("POST", "/chats/p9/messages").isEmpty());
        QVERIFY(!f.store->chats().contains(u"p9"_s));
        QVERIFY(f.store->pendingActions().isEmpty());
    }

    // The result tells only whether the server took the photo. A pass that fails afterwards does
    // not turn it into a failure, or the user would send the same photo twice.
    void sendPhoto_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<bool>("ok");
        QTest::addRow("accepted") << QByteArray("201 {}") << false << true;
        QTest::addRow("accepted, the sync fails: still sent") << QByteArray("201 {}") << true << true;
        QTest::addRow("refused") << QByteArray(R"(413 {"error":"too_big"})") << false << false;
        QTest::addRow("no connection: never queued") << QByteArray("drop") << false << false;
    }

    void sendPhoto()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, syncFails);
        QFETCH(bool, ok);
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        signInClient(f);
        // The text of a receipt message follows the language, so the language is fixed before the
        // English words are compared.
        f.store->setLanguage(false);
        f.answer("POST", "/chats/p1/messages", reply);
        // Set only after the load and the sign-in, so those passes succeed and only the one after
        // the photo fails.
        if (syncFails)
            f.server.on("GET", "/state").always(FakeReply::raw(500, "<html/>"));
        const QJsonObject receipt = obj(R"({"bookingId":"b1","amount":1500})");
        auto task = f.store->chatOps().sendPhoto(*f.store->salonById(u"p1"_s), u"data:image/jpeg;base64,AA"_s, {}, receipt);
        const ChatMessage shown = f.store->chats().value(u"p1"_s).last();
        QCOMPARE(shown.text, u"Payment receipt"_s);
        // The local copy adds a pending status to the receipt so that it can be shown as
        // undecided.
        QCOMPARE(shown.receipt, std::optional<QJsonObject>(obj(R"({"bookingId":"b1","amount":1500,"status":"pending"})")));
        QCOMPARE(testutil::await(std::move(task)), ok);
        QJsonObject expected = obj(R"({"senderRole":"client","clientPhone":"0700000001","clientName":"Нурлан",
                                       "text":"Payment receipt","photo":"data:image/jpeg;base64,AA"})");
        expected.insert(u"receipt"_s, receipt); // as given, without the local status
        QCOMPARE(f.sent("POST", "/chats/p1/messages").first().json, QJsonValue(expected));
        // A failed photo goes at once; an accepted one stays until the server's chat replaces it.
        QCOMPARE(messageIds(*f.store, u"p1"_s).contains(shown.id), ok && syncFails);
        // Unlike a text message, a photo is not queued even when the connection is lost; the
        // caller learns of it from the false result.
        QVERIFY(f.store->pendingActions().isEmpty());
    }

    void changeMessage_data()
    {
        QTest::addColumn<QString>("text"); // "-" for none
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body"); // "" for none
        // The test sets pinned in each row, so the rows show the order of choice: a text wins over
        // remove, and remove wins over pinned. With all three set only the PATCH is expected, with
        // remove and pinned the DELETE, and with pinned alone the POST.
        QTest::addRow("edit wins over delete") << "Новый" << true << QByteArray("PATCH") << QByteArray("/chats/p1/messages/m1")
                                               << QByteArray(R"({"text":"Новый"})");
        QTest::addRow("delete") << "-" << true << QByteArray("DELETE") << QByteArray("/chats/p1/messages/m1") << QByteArray();
        QTest::addRow("pin") << "-" << false << QByteArray("POST") << QByteArray("/chats/p1/messages/m1/pin")
                             << QByteArray(R"({"pinned":true})");
    }

    void changeMessage()
    {
        QFETCH(QString, text);
        QFETCH(bool, remove);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        f.signIn();
        // The deletion shows at once, before the pass brings the server's chat.
        f.server.on(method, path).always(FakeReply::empty(204));
        // With the pass failing, the chat checked at the end is what the operation itself left
        // behind, not a fresh copy from the server, which would still contain m1.
        f.server.on("GET", "/state").always(FakeReply::raw(500, "<html/>"));
        MessageChange change;
        if (text != u"-")
            change.text = text;
        change.remove = remove;
        change.pinned = true;
        // The result is an optional error code, so an empty one means success, even though the
        // pass after it fails.
        QVERIFY(!testutil::await(f.store->chatOps().changeMessage(u"p1"_s, u"m1"_s, change)));
        const QList<RecordedRequest> sent = f.sent(method, path);
        QCOMPARE(sent.size(), 1);
        if (!body.isEmpty())
            QCOMPARE(sent.first().json, json(body));
        // Only the deletion takes m1 out of the local chat; an edited or pinned message stays in
        // it.
        QCOMPARE(messageIds(*f.store, u"p1"_s).contains(u"m1"_s), method != "DELETE");
    }

    // The error code comes from the reply when it has one. A refusal without a code becomes
    // "failed" and a lost connection "offline", so a caller can tell the two apart.
    void changeOutcomes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addRow("edit window passed") << QByteArray(R"(409 {"error":"edit_window_passed"})") << "edit_window_passed";
        QTest::addRow("refused without a code") << QByteArray("403 {}") << "failed";
        QTest::addRow("no connection") << QByteArray("drop") << "offline";
    }

    void changeOutcomes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        f.signIn();
        f.answer("DELETE", "/chats/p1/messages/m1", reply);
        f.answer("POST", "/chats/p1/clear", reply);
        MessageChange change;
        change.remove = true;
        // On success the optional is empty; value_or turns that into "-", which matches no
        // expected code and fails the comparison instead of reading an empty optional.
        QCOMPARE(testutil::await(f.store->chatOps().changeMessage(u"p1"_s, u"m1"_s, change)).value_or(u"-"_s), result);
        QCOMPARE(testutil::await(f.store->chatOps().deleteConversation(u"p1"_s, u"0700000001"_s)).value_or(u"-"_s), result);
        QCOMPARE(messageIds(*f.store, u"p1"_s).size(), 3); // nothing removed on a failure
    }

    void decideReceipt()
    {
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        f.signIn();
        // The first request succeeds and later ones get 400, so one route serves both the accepted
        // and the refused decision.
        f.server.on("POST", "/chats/p1/messages/m1/receipt").reply(FakeReply::json(obj("{}"))).always(FakeReply::json(400, obj("{}")));
        ReceiptDecision accept;
        accept.accept = true;
        accept.amount = 1500;
        QVERIFY(testutil::await(f.store->chatOps().decideReceipt(u"p1"_s, u"m1"_s, accept)));
        // A decision rejects unless accept is set, and without an amount the body has no amount
        // field at all.
        ReceiptDecision reject;
        reject.note = u"Не та сумма"_s;
        QVERIFY(!testutil::await(f.store->chatOps().decideReceipt(u"p1"_s, u"m1"_s, reject)));
        const QList<RecordedRequest> sent = f.sent("POST", "/chats/p1/messages/m1/receipt");
        QCOMPARE(sent.first().json, json(R"({"action":"accept","amount":1500})")); // an empty note is not sent
        QCOMPARE(sent.last().json, json(R"({"action":"reject","note":"Не та сумма"})"));
    }

    // In work mode a conversation is one client's, and the one without a phone holds only the
    // messages without one: the server is never asked to clear every client's. A client's chat
    // with a place is his whole conversation.
    void deleteConversation_data()
    {
        QTest::addColumn<bool>("work");
        QTest::addColumn<QString>("phone"); // "-" for none
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("left");
        // The phone is compared in normal form, so +996 700 000 001 finds the message from
        // 0700000001, while the request carries it as it was given.
        QTest::addRow("one client's messages") << true << "+996 700 000 001"
                                               << QByteArray(R"({"client":"+996 700 000 001"})")
                                               << QStringList{u"m2"_s, u"m3"_s};
        QTest::addRow("without a phone: the messages without one")
            << true << "-" << QByteArray(R"({"client":""})") << QStringList{u"m1"_s, u"m2"_s};
        // Without digits the normal form is empty, so locally this equals having no phone and
        // removes m3 only. The server still receives the text as given.
        QTest::addRow("a phone without digits: the messages without one")
            << true << "n/a" << QByteArray(R"({"client":"n/a"})") << QStringList{u"m1"_s, u"m2"_s};
        // The client's view holds just m1 and m3, and both go. The body says null here, where the
        // place's side sends an empty string for a missing phone.
        QTest::addRow("a client, without a phone: his whole chat") << false << "-" << QByteArray(R"({"client":null})")
                                                                   << QStringList{};
        QTest::addRow("a client, with his phone") << false << "0700000001" << QByteArray(R"({"client":"0700000001"})")
                                                  << QStringList{u"m3"_s};
    }

    void deleteConversation()
    {
        QFETCH(bool, work);
        QFETCH(QString, phone);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, left);
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        if (work)
            f.signIn();
        else
            signInClient(f);
        f.answer("POST", "/chats/p1/clear", "200 {}");
        // The served state still holds the full chat, so a successful pass would undo the local
        // removal before it could be compared.
        f.server.on("GET", "/state").always(FakeReply::raw(500, "<html/>"));
        const std::optional<QString> client = phone == u"-" ? std::nullopt : std::optional<QString>(phone);
        QVERIFY(!testutil::await(f.store->chatOps().deleteConversation(u"p1"_s, client)));
        QCOMPARE(f.sent("POST", "/chats/p1/clear").first().json, json(body));
        QCOMPARE(messageIds(*f.store, u"p1"_s), left);
        // When the last message goes, the place's entry leaves the map as well, so no empty
        // conversation is listed.
        QCOMPARE(f.store->chats().contains(u"p1"_s), !left.isEmpty());
    }

    void markRead()
    {
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        signInClient(f);
        // The reply has to arrive in a pass after the sign-in: the messages found by the first
        // pass are not marked unread, as the next test shows.
        servePlaceReply(f);
        f.sync();
        QVERIFY(f.store->unreadChats().contains(u"p1"_s));
        int before = f.changes;
        f.store->markRead(u"p1"_s);
        QVERIFY(f.store->unreadChats().isEmpty());
        QCOMPARE(f.changes, before + 1);
        // Nothing is unread any more, so the second call must stay silent; the count is still one
        // above the start.
        f.store->markRead(u"p1"_s);
        QCOMPARE(f.changes, before + 1);
    }

    // A pass that brings the same chats again keeps the map in force; a new message replaces it
    // and marks the chat unread.
    void sameChatsKeepTheMapInForce()
    {
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        signInClient(f);
        // This copy shares its data with the store's map and keeps that data alive. isSharedWith
        // therefore tests identity, not equal content: a pass that rebuilt an equal map would
        // fail.
        const QMap<QString, QList<ChatMessage>> before = f.store->chats();
        f.sync();
        QVERIFY(f.store->chats().isSharedWith(before));
        QVERIFY(f.store->unreadChats().isEmpty());

        servePlaceReply(f);
        f.sync();
        QVERIFY(!f.store->chats().isSharedWith(before));
        QCOMPARE(messageIds(*f.store, u"p1"_s), (QStringList{u"m1"_s, u"m3"_s, u"m4"_s}));
        QVERIFY(f.store->unreadChats().contains(u"p1"_s));
        const QMap<QString, QList<ChatMessage>> after = f.store->chats();
        // The repeated pass must not only keep the map but also leave the unread mark alone, since
        // no one has read the message.
        f.sync();
        QVERIFY(f.store->chats().isSharedWith(after));
        QVERIFY(f.store->unreadChats().contains(u"p1"_s));
    }

    // Hidden-chat maps go one at a time; the newest map follows the one in flight.
    void hideChatPutsInOrder()
    {
        StoreFixture f;
        f.state = obj(chatState);
        QVERIFY(f.load());
        f.signIn();
        // The first PUT is held back by the server until releaseHeld, which keeps it in flight
        // while more chats are hidden.
        f.server.on("PUT", "/v2/me/hidden-chats").reply(FakeReply::empty(204).held()).always(FakeReply::empty(204));
        auto first = f.store->chatOps().hideChat(u"p1"_s, u"0700000001"_s);
        QVERIFY(f.store->hiddenChats().contains(u"p1|996700000001"_s)); // shown at once
        QTRY_COMPARE(f.server.heldCount(), 1);
        // A minute passes so that the times in the maps tell the first hide, 04:00, from the two
        // later ones, 04:01.
        f.clock.advance(60 * 1000);
        auto second = f.store->chatOps().hideChat(u"p1"_s, u"0700000002"_s);
        auto third = f.store->chatOps().hideChat(u"p1"_s, std::nullopt);
        // Waits in real time, because a second request that should not come can only be ruled out
        // by giving it the chance to arrive.
        QTest::qWait(50);
        QCOMPARE(f.sent("PUT", "/v2/me/hidden-chats").size(), 1); // nothing overtakes the one in flight
        f.server.releaseHeld();
        // All three tasks have to finish, also when the map of one was sent together with
        // another's.
        testutil::await(std::move(first));
        testutil::await(std::move(second));
        testutil::await(std::move(third));
        const QList<RecordedRequest> puts = f.sent("PUT", "/v2/me/hidden-chats");
        QCOMPARE(puts.size(), 2); // the two later hides go in one map
        QCOMPARE(puts.first().json, json(R"({"items":[{"key":"p1|996700000001","at":"2025-03-05T04:00:00.000Z"}]})"));
        // Each PUT carries the whole map, so the first hide appears again with its old time. The
        // items are ordered by key, not by time: "p1|" was hidden last and stands first.
        QCOMPARE(puts.last().json,
                 json(R"({"items":[{"key":"p1|","at":"2025-03-05T04:01:00.000Z"},
                                   {"key":"p1|996700000001","at":"2025-03-05T04:00:00.000Z"},
                                   {"key":"p1|996700000002","at":"2025-03-05T04:01:00.000Z"}]})"));
    }

    // A lost connection leaves the chat hidden locally and posts no notice, and the task still
    // completes.
    void hideChatFailureIsQuiet()
    {
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.answer("PUT", "/v2/me/hidden-chats", "drop");
        testutil::await(f.store->chatOps().hideChat(u"p1"_s, std::nullopt));
        QVERIFY(f.store->hiddenChats().contains(u"p1|"_s));
        QVERIFY(f.store->notices().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStoreChats)
#include "test_store_chats.moc"
