/*
 * Runs the team chat calls of AppStore's chatOps against scripted replies from a fake server.
 * Table rows pair one reply with the result a caller should see, and each row builds a fresh
 * StoreFixture, loads it and signs in before scripting the answer. The last test covers a missing
 * session and one that ends while a reply is still held back; there the coroutine is left running
 * beside the test instead of being awaited.
 */
#include "core/app_store.h"
#include "core/ops_chats.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// The organisation id holds a slash: it travels as one encoded segment.
constexpr const char* orgPath = "/v2/organizations/org%2F1/team-messages";
const QString org = u"org/1"_s;

// The result goes out through references, so store, got and done must outlive the coroutine. A
// separate done is needed because got is empty both before the call ends and after a call that
// gives nothing.
QCoro::Task<void> loadInto(AppStore& store, std::optional<QList<TeamMessage>>& got, bool& done)
{
    got = co_await store.chatOps().loadTeamMessages(org);
    done = true;
}

} // namespace

class TestStoreTeamChat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void load_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("count");
        QTest::addRow("a list") << QByteArray(R"(200 [{"mine":true,"name":"Алия","text":"Привет"},{"text":"Да"}])")
                                << true << 2;
        QTest::addRow("an empty list") << QByteArray("200 []") << true << 0;
        // An object around the list gives no value at all, unlike the empty list above, which is
        // an answer with zero messages.
        QTest::addRow("not a list") << QByteArray(R"(200 {"items":[]})") << false << 0;
        // One element that is not an object rejects the whole reply; the readable first message is
        // not returned alone.
        QTest::addRow("a list with a stray value") << QByteArray(R"(200 [{"text":"a"}, 5])") << false << 0;
        QTest::addRow("refused") << QByteArray(R"(403 {"error":"forbidden"})") << false << 0;
        QTest::addRow("no connection") << QByteArray("drop") << false << 0;
    }
    void load()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, answered);
        QFETCH(int, count);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.answer("GET", orgPath, reply);
        const auto got = testutil::await(f.store->chatOps().loadTeamMessages(org));
        QCOMPARE(got.has_value(), answered);
        if (got)
            QCOMPARE(got->size(), count);
        // (A dropped connection may be tried once more by the transport.)
        QVERIFY(!f.sent("GET", orgPath).isEmpty());
    }

    // Only a JSON true is "mine"; a missing or non-text name or text reads as empty.
    void messageFields()
    {
        const QList<TeamMessage> read{
            TeamMessage::fromJson(obj(R"({"mine":true,"name":"Алия","text":"Привет","extra":1})")),
            TeamMessage::fromJson(obj(R"({"mine":"true","name":null,"text":7})")),
            TeamMessage::fromJson(obj(R"({"mine":1})")),
        };
        QCOMPARE(read.at(0), (TeamMessage{true, u"Алия"_s, u"Привет"_s}));
        QCOMPARE(read.at(1), (TeamMessage{false, QString(), QString()}));
        QCOMPARE(read.at(2), (TeamMessage{false, QString(), QString()}));
    }

    void send_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("code");
        QTest::addRow("accepted") << QByteArray("201 {}") << false << false << QString();
        QTest::addRow("accepted without a body") << QByteArray("204") << false << false << QString();
        // A refusal is an error the server answered with, and its code comes from the "error"
        // field. The dropped connection below also fails, but with refused false and no code.
        QTest::addRow("refused") << QByteArray(R"(403 {"error":"not_member"})") << true << true << u"not_member"_s;
        QTest::addRow("no connection") << QByteArray("drop") << true << false << QString();
    }
    void send()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, failed);
        QFETCH(bool, refused);
        QFETCH(QString, code);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.answer("POST", orgPath, reply);
        const std::optional<CallError> error =
            testutil::await(f.store->chatOps().sendTeamMessage(org, u"Всем привет"_s));
        QCOMPARE(error.has_value(), failed);
        if (error) {
            QCOMPARE(error->refused, refused);
            // An absent code compares equal to an empty one here, so rows without a code expect
            // QString().
            QCOMPARE(error->code.value_or(QString()), code);
        }
        const QList<RecordedRequest> posts = f.sent("POST", orgPath);
        QVERIFY(!posts.isEmpty());
        QCOMPARE(posts.first().json, json(R"({"text":"Всем привет"})"));
    }

    // Signed out nothing is sent; an answer that comes after the session ended is dropped.
    void session()
    {
        StoreFixture f;
        QVERIFY(f.load());
        QVERIFY(!testutil::await(f.store->chatOps().loadTeamMessages(org)));
        const auto error = testutil::await(f.store->chatOps().sendTeamMessage(org, u"x"_s));
        // With no session the call fails locally, in the same form as a server refusal.
        QVERIFY(error && error->refused && error->code == u"forbidden"_s);
        QVERIFY(f.sent("GET", orgPath).isEmpty() && f.sent("POST", orgPath).isEmpty());

        f.signIn();
        f.server.on("GET", orgPath).reply(FakeReply::json(json(R"([{"text":"old"}])")).held());
        bool done = false;
        std::optional<QList<TeamMessage>> got;
        QCoro::Task<void> run = loadInto(*f.store, got, done);
        // Sign out only once the request has reached the server; earlier, the signed-out path
        // above would be tested again.
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.store->signOut();
        f.server.releaseHeld();
        // got starts empty, so its being empty proves nothing until done is set.
        QTRY_VERIFY(done);
        QVERIFY(!got);
    }
};

QTEST_GUILESS_MAIN(TestStoreTeamChat)
#include "test_store_team_chat.moc"
