/*
 * Runs the demo server's chats end to end: team messages through raw API calls, clearing a place's
 * conversations, and a payment receipt decided through the store. A Demo owns the manual clock,
 * the server and the sign-in codes caught from its sink; signedIn() turns an address into an API
 * client that carries a token, and outcome() turns a call into a status and code that can be
 * compared. Each test builds its own Demo, so messages posted or cleared in one test are not seen
 * by another. Sign-in has a fixed order: request the code, read it from the codes, then sign in
 * with it.
 */
#include "tools/demo_server.h"

#include "core/api.h"
#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_chats.h"
#include "core/prefs.h"
#include "core/values.h"
#include "support/fake_secure_store.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// No test here moves the clock, so the server sees 09:00 on 5 March 2025 for the whole run and the
// seeded chats do not depend on the day the tests are run.
const QDateTime startTime(QDate(2025, 3, 5), QTime(9, 0));
// The organization's id is the salon's id behind "org-". teamChat() checks this against the id
// that /me reports before it relies on it in paths.
const QString org = u"org-"_s + QString::fromLatin1(DemoServer::salonId);

// The demo server on the manual clock; accounts sign in with the codes it hands out.
struct Demo {
    // The clock stands before the server because the server's time callback reads it through this:
    // members are built in the order written and destroyed in reverse, so the clock outlives the
    // server.
    ManualClock clock{startTime};
    DemoServer server{[this] { return clock.now(); }};
    // Keyed by address. A second code for the same address replaces the first, so a lookup gives
    // the latest one.
    QHash<QString, QString> codes;

    Demo()
    {
        // The sink is set before the server starts, so a code cannot be handed out with nobody
        // listening. It captures this, which ties the callback to this very object: a Demo must
        // stay where it was built.
        server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
        QVERIFY(server.start());
    }

    // An API client signed in as the address.
    std::unique_ptr<Api> signedIn(const char* email)
    {
        // The request has to finish before the sign-in, because the code reaches the codes hash
        // while it is being handled. The token from the reply is then set on the client, and later
        // v2() calls go out as that member.
        auto api = std::make_unique<Api>(server.baseUrl());
        const QString address = QString::fromLatin1(email);
        testutil::await(api->requestEmailCode(address));
        const QJsonObject reply = testutil::await(api->signInWithEmail(address, codes.value(address)));
        api->setToken(reply.value("token"_L1).toString());
        return api;
    }

    // The status and the error code of a call.
    static std::pair<int, QString> outcome(QCoro::Task<QJsonValue> call)
    {
        // A call that returns gives no status of its own, so success is reported as 200 with no
        // code. An ApiError gives its own status, and an error without a code gives an empty
        // string; other exceptions pass through and fail the test.
        try {
            testutil::await(std::move(call));
            return {200, QString()};
        } catch (const ApiError& e) {
            return {e.status, e.code.value_or(QString())};
        }
    }
};

// The id is added with id() because it varies, the fixed tail with lit(). Tests pass a foreign id
// here to reach a chat the caller has no part in.
ApiPath teamPath(const QString& organizationId)
{
    return std::move(ApiPath(u"/organizations").id(organizationId).lit(u"team-messages"));
}

} // namespace

class TestDemoChats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The owner's workplace carries its team chat; the chat answers each member with their own.
    void teamChat()
    {
        Demo demo;
        auto owner = demo.signedIn(DemoServer::ownerEmail);
        const QJsonObject me = testutil::await(owner->v2("GET", ApiPath(u"/me"))).toObject();
        const QJsonObject workplace = me.value("workplaces"_L1).toArray().first().toObject();
        QCOMPARE(workplace.value("organizationId"_L1).toString(), org);
        QCOMPARE(workplace.value("teamChat"_L1), QJsonValue(true));

        const QJsonArray seeded = testutil::await(owner->v2("GET", teamPath(org))).toArray();
        // Three messages are seeded and the middle one is the owner's, so the mine flag must
        // differ between entries of the same reply.
        QCOMPARE(seeded.size(), 3);
        QCOMPARE(seeded.at(1).toObject().value("mine"_L1), QJsonValue(true));
        QCOMPARE(seeded.at(0).toObject().value("mine"_L1), QJsonValue(false));

        // The text is sent with two spaces at either end and must come back without them. The
        // whole object is compared below, so an extra field in the reply would fail as well as a
        // wrong name or text.
        testutil::await(owner->v2("POST", teamPath(org), obj(R"({"text":"  В субботу до 20:00  "})")));
        const QJsonArray after = testutil::await(owner->v2("GET", teamPath(org))).toArray();
        QCOMPARE(after.last().toObject(), obj(R"({"mine":true,"name":"Алия Касымова","text":"В субботу до 20:00"})"));

        // Three spaces trim down to nothing, which is refused as empty with 400 and not stored as
        // a blank message. The calls after it separate the two kinds of refusal: 403 for someone
        // signed in who is not a member, 401 for a caller without a token.
        QCOMPARE(Demo::outcome(owner->v2("POST", teamPath(org), obj(R"({"text":"   "})"))),
                 std::make_pair(400, u"empty_message"_s));
        QCOMPARE(Demo::outcome(owner->v2("GET", teamPath(u"org-elsewhere"_s))), std::make_pair(403, u"forbidden"_s));
        auto client = demo.signedIn(DemoServer::clientEmail);
        QCOMPARE(Demo::outcome(client->v2("GET", teamPath(org))), std::make_pair(403, u"forbidden"_s));
        Api nobody(demo.server.baseUrl());
        QCOMPARE(Demo::outcome(nobody.v2("GET", teamPath(org))), std::make_pair(401, u"unauthorized"_s));
    }

    // The place clears one client's conversation, the messages without a phone (a client without
    // digits), or, with no client at all, every conversation.
    void clearing()
    {
        Demo demo;
        auto owner = demo.signedIn(DemoServer::ownerEmail);
        const QString place = QString::fromLatin1(DemoServer::salonId);
        // Reads the state from the server again on each call and reduces it to a sorted list of
        // distinct phone digits, so two snapshots can be compared directly whatever order the
        // messages come in.
        auto phones = [&] {
            QStringList out;
            const QJsonObject state = testutil::await(owner->state());
            for (const QJsonValue& m : state.value("chats"_L1).toObject().value(place).toArray())
                out << digitsOf(m.toObject().value("clientPhone"_L1).toString());
            out.removeDuplicates();
            out.sort();
            return out;
        };
        const QStringList seeded = phones();
        QVERIFY(seeded.contains(u"996700333444"_s));
        // The phone is written with a plus and spaces, while the snapshot holds 996700333444. The
        // call works only if the two are matched by their digits.
        testutil::await(owner->clearChat(place, u"+996 700 333 444"_s));
        QStringList left = seeded;
        left.removeAll(u"996700333444"_s);
        QCOMPARE(phones(), left);
        // An empty phone is not the same request as no phone: it must leave the conversations that
        // have a phone alone, while the nullopt below drops the lot.
        testutil::await(owner->clearChat(place, u""_s));
        QCOMPARE(phones(), left);
        testutil::await(owner->clearChat(place, std::nullopt));
        QCOMPARE(phones(), QStringList());
    }

    // The salon's conversations through the store: the owner sees a client's pending receipt and
    // decides it; the client sees its state change.
    void conversationsAndReceipt()
    {
        // The Demo is declared before the store, so the store goes first at the end of the test,
        // while the clock it points to and the server it talks to still exist.
        Demo demo;
        AppStoreDeps deps;
        deps.prefs = std::make_unique<MemoryPrefs>();
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.clock = &demo.clock;
        deps.apiBase = demo.server.baseUrl();
        std::unique_ptr<AppStore> store = testutil::await(AppStore::load(std::move(deps)));
        const QString email = QString::fromLatin1(DemoServer::ownerEmail);
        testutil::await(store->accountOps().requestEmailCode(email));
        testutil::await(store->accountOps().signInWithEmail(email, demo.codes.value(email)));
        testutil::await(store->sync());
        const QList<ChatMessage> chat = store->chats().value(QString::fromLatin1(DemoServer::salonId));
        QSet<QString> clients;
        std::optional<ChatMessage> receipt;
        // The message with the receipt is copied out, because the decision below changes the
        // store's chats and the id is needed afterwards to find it again.
        for (const ChatMessage& m : chat) {
            clients.insert(digitsOf(m.clientPhone.value_or(QString())));
            if (m.receipt)
                receipt = m;
        }
        QVERIFY(clients.size() >= 4);
        // The checks run left to right, so the receipt is known to exist before it is opened. The
        // photo is expected inline as a JPEG data URL, not as a link to fetch.
        QVERIFY(receipt && receipt->fromClient && receipt->photo->startsWith(u"data:image/jpeg;base64,"));
        QCOMPARE(receipt->receipt->value("status"_L1).toString(), u"pending"_s);

        QVERIFY(testutil::await(store->chatOps().decideReceipt(QString::fromLatin1(DemoServer::salonId), receipt->id,
                                                               ReceiptDecision{true, 500, QString()})));
        const auto teamMessages = testutil::await(store->chatOps().loadTeamMessages(org));
        QVERIFY(teamMessages && teamMessages->size() == 3);
        // The chats are read from the store again with no sync() in between, so deciding the
        // receipt must itself bring the new status into the store.
        for (const ChatMessage& m : store->chats().value(QString::fromLatin1(DemoServer::salonId))) {
            if (m.id == receipt->id)
                QCOMPARE(m.receipt->value("status"_L1).toString(), u"accepted"_s);
        }
        (void)QTest::qWaitFor([&] { return store->isIdle(); }, 3000);
    }
};

QTEST_GUILESS_MAIN(TestDemoChats)
#include "test_demo_chats.moc"
