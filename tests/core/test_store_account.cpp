/*
 * Runs the store's account operations against scripted server replies and checks the result, the
 * request sent and what the store and the preferences hold afterwards. A reply is written as a
 * status with an optional JSON body, as "drop" for a lost connection or as "html 502" for an error
 * page. Each test builds and loads a fixture of its own and scripts the reply before it awaits the
 * operation, signing in first where an account is needed. Across the tables, a refusal by the
 * server is kept apart from a reply that is absent or unreadable.
 */
#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/store_keys.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// The body alone; rows put "200 " in front of it. The name differs from the names typed in the
// tests, so a check can tell which of the two was kept.
const char* const sessionReply = R"({"token":"t2","user":{"phone":"0700999888","name":"Server Name"}})";

// Lets a plain text column stand for an absent value: nullopt becomes "-", while an empty string
// stays empty and is still told apart.
QString orDash(const std::optional<QString>& s)
{
    return s.value_or(u"-"_s);
}

} // namespace

class TestStoreAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What counts is that the key is present and not null. Its value is not looked at, so false
    // and {} both offer the sign-in, but a refused request does not, whatever its body says.
    void appleOn_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("offered");
        QTest::addRow("false still counts") << QByteArray(R"(200 {"apple":false})") << true;
        QTest::addRow("an empty object counts") << QByteArray(R"(200 {"apple":{}})") << true;
        QTest::addRow("absent") << QByteArray("200 {}") << false;
        QTest::addRow("null") << QByteArray(R"(200 {"apple":null})") << false;
        QTest::addRow("refused") << QByteArray(R"(500 {"apple":true})") << false;
        QTest::addRow("no connection") << QByteArray("drop") << false;
    }

    void appleOn()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, offered);
        StoreFixture f;
        QVERIFY(f.load());
        f.answer("GET", "/auth/options", reply);
        // The operation reports a plain yes or no, so a failed request looks the same as a server
        // that does not offer it.
        QCOMPARE(testutil::await(f.store->accountOps().appleOn()), offered);
    }

    // An attempt starts only if the id and the secret are texts and the page has an acceptable web
    // address. Addresses that would open a file or another program are turned down.
    void startBrowserSignIn_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("started");
        QTest::addRow("https page") << QByteArray("200 {\"id\":\"a1\",\"secret\":\"s\",\"url\":\"https://id.example/x\"}") << true;
        // Plain http is accepted here because the fixture's API is itself reached over loopback
        // http.
        QTest::addRow("http beside a loopback API")
            << QByteArray("200 {\"id\":\"a1\",\"secret\":\"s\",\"url\":\"http://127.0.0.1:9/x\"}") << true;
        QTest::addRow("file address") << QByteArray("200 {\"id\":\"a1\",\"secret\":\"s\",\"url\":\"file:///etc/passwd\"}") << false;
        QTest::addRow("custom scheme") << QByteArray(R"(200 {"id":"a1","secret":"s","url":"ms-settings:x"})") << false;
        QTest::addRow("not an address") << QByteArray(R"(200 {"id":"a1","secret":"s","url":"::"})") << false;
        QTest::addRow("secret not text") << QByteArray("200 {\"id\":\"a1\",\"secret\":5,\"url\":\"https://x.example\"}") << false;
        QTest::addRow("no id") << QByteArray("200 {\"secret\":\"s\",\"url\":\"https://x.example\"}") << false;
        QTest::addRow("refused") << QByteArray(R"(503 {"error":"off"})") << false;
        QTest::addRow("no connection") << QByteArray("drop") << false;
    }

    void startBrowserSignIn()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, started);
        StoreFixture f;
        QVERIFY(f.load());
        f.answer("POST", "/auth/connect", reply);
        const auto attempt = testutil::await(f.store->accountOps().startBrowserSignIn());
        QCOMPARE(attempt.has_value(), started);
        // The fields may be read only when there is an attempt; for the other rows the optional is
        // empty.
        if (started) {
            QCOMPARE(attempt->id, u"a1"_s);
            QCOMPARE(attempt->secret, u"s"_s);
        }
        // The request is sent in each row, with an empty object as its body, so the outcome
        // depends on the reply alone.
        QCOMPARE(f.sent("POST", "/auth/connect").first().json, json("{}"));
        // The attempt's secret is kept nowhere.
        QVERIFY(!f.prefs->contains(Keys::account));
    }

    void browserSignInWithAnHttpsApiRefusesHttpPages()
    {
        StoreFixture f;
        QVERIFY(f.load());
        // The browser check is against the API base, not against where this reply came from.
        QVERIFY(Api::isAcceptableBase(QUrl(f.store->api().baseUrl())));
        // The page is http on a host that is not loopback. That it is accepted at first follows
        // from the API's base and not from the page's own host.
        f.answer("POST", "/auth/connect", "200 {\"id\":\"a1\",\"secret\":\"s\",\"url\":\"http://id.example/x\"}");
        QVERIFY(testutil::await(f.store->accountOps().startBrowserSignIn()).has_value()); // loopback http API
        f.store->api().setBaseUrl(u"https://api.example"_s);
        QVERIFY(!testutil::await(f.store->accountOps().startBrowserSignIn()).has_value()); // nothing reachable
    }

    // Three outcomes: true is signed in, false means ask again later, and null means the attempt
    // is over. A lost connection or an unreadable reply counts as not yet, while a refusal ends
    // the attempt even without an error code.
    void checkBrowserSignIn_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result"); // -1 null, 0 false, 1 true
        QTest::addRow("not yet") << QByteArray("200 {}") << 0;
        QTest::addRow("token null: not yet") << QByteArray(R"(200 {"token":null})") << 0;
        QTest::addRow("signed in") << QByteArray(QByteArray("200 ") + sessionReply) << 1;
        QTest::addRow("expired") << QByteArray(R"(410 {"error":"expired"})") << -1;
        QTest::addRow("refused without a code") << QByteArray("403 {}") << -1;
        QTest::addRow("no connection") << QByteArray("drop") << 0;
        // A token is not enough: if the user that comes with it cannot be read, nobody is signed
        // in and the attempt stays open.
        QTest::addRow("user not an object") << QByteArray(R"(200 {"token":"t","user":"x"})") << 0;
        QTest::addRow("phone not text") << QByteArray(R"(200 {"token":"t","user":{"phone":5}})") << 0;
    }

    void checkBrowserSignIn()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        StoreFixture f;
        QVERIFY(f.load());
        // The id a/1 holds a slash, which must be sent as %2F. Unescaped it would split the path
        // and reach another route.
        f.answer("POST", "/auth/connect/a%2F1/poll", reply);
        const std::optional<bool> got = testutil::await(f.store->accountOps().checkBrowserSignIn(u"a/1"_s, u"sec"_s));
        f.sync(); // the pass a sign-in starts
        // has_value() is asked first, since an optional holding false is not the same as an empty
        // one: the first gives 0, the second -1.
        QCOMPARE(got.has_value() ? int(*got) : -1, result);
        QCOMPARE(f.sent("POST", "/auth/connect/a%2F1/poll").first().json, json(R"({"secret":"sec"})"));
        QCOMPARE(f.store->signedIn(), result == 1);
        if (result == 1) {
            // A sign-in has to set both the account and the token that the API sends from then on.
            QCOMPARE(f.store->account()->name, u"Server Name"_s);
            QCOMPARE(f.store->api().token(), std::optional<QString>(u"t2"_s));
        }
    }

    // "-" stands for no value. The code in the reply is passed on only with the developer setting.
    // The error is the server's own code, "failed" for a refusal without one, and "offline" when
    // no JSON answer came, as with an HTML page.
    void requestEmailCode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("debugCode");
        QTest::addColumn<QString>("error");
        QTest::addRow("sent; debug code ignored") << QByteArray(R"(200 {"debugCode":"1234"})") << false << "-" << "-";
        QTest::addRow("developer setting passes it on") << QByteArray(R"(200 {"debugCode":"1234"})") << true << "1234"
                                                       << "-";
        QTest::addRow("developer, no code") << QByteArray("200 {}") << true << "-" << "-";
        QTest::addRow("refused with a code") << QByteArray(R"(429 {"error":"too_many"})") << false << "-" << "too_many";
        QTest::addRow("refused without one") << QByteArray("400 {}") << false << "-" << "failed";
        QTest::addRow("html error page") << QByteArray("html 502") << false << "-" << "offline";
        QTest::addRow("no connection") << QByteArray("drop") << false << "-" << "offline";
    }

    void requestEmailCode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, developer);
        QFETCH(QString, debugCode);
        QFETCH(QString, error);
        StoreFixture f;
        // The setting is written to the preferences through load()'s callback and only in
        // developer rows; the others run with the key absent.
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) {
            if (developer)
                p.setWhole(Keys::devDebugCodes, 1);
        }));
        f.answer("POST", "/auth/email/request", reply);
        const EmailCodeResult r = testutil::await(f.store->accountOps().requestEmailCode(u"  Ann.Lee@Example.COM "_s));
        QCOMPARE(orDash(r.debugCode), debugCode);
        QCOMPARE(orDash(r.error), error);
        QCOMPARE(f.sent("POST", "/auth/email/request").first().json, json(R"({"email":"ann.lee@example.com"})"));
    }

    // A good reply has either a token, which signs in, or a link ticket, which is handed back
    // without signing in; registerAccount takes such a ticket. With neither, or with both null,
    // the result is "failed". A value of the wrong type makes the reply unreadable, which gives
    // "offline".
    void signInWithEmail_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<bool>("signedIn");
        QTest::addRow("token") << QByteArray(QByteArray("200 ") + sessionReply) << "-" << "-" << true;
        QTest::addRow("ticket") << QByteArray(R"(200 {"linkTicket":"T1"})") << "-" << "T1" << false;
        QTest::addRow("neither") << QByteArray("200 {}") << "failed" << "-" << false;
        QTest::addRow("null ticket") << QByteArray(R"(200 {"token":null,"linkTicket":null})") << "failed" << "-" << false;
        QTest::addRow("ticket not text") << QByteArray(R"(200 {"linkTicket":5})") << "offline" << "-" << false;
        QTest::addRow("token with a broken user") << QByteArray(R"(200 {"token":"t","user":[]})") << "offline" << "-"
                                                  << false;
        QTest::addRow("wrong code") << QByteArray(R"(400 {"error":"bad_code"})") << "bad_code" << "-" << false;
        QTest::addRow("refused without a code") << QByteArray("400 {}") << "failed" << "-" << false;
        QTest::addRow("no connection") << QByteArray("drop") << "offline" << "-" << false;
    }

    void signInWithEmail()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(QString, ticket);
        QFETCH(bool, signedIn);
        StoreFixture f;
        QVERIFY(f.load());
        f.answer("POST", "/auth/identity", reply);
        const EmailSignInResult r = testutil::await(f.store->accountOps().signInWithEmail(u" A@B.kg "_s, u" 1234 "_s));
        f.sync();
        QCOMPARE(orDash(r.error), error);
        QCOMPARE(orDash(r.ticket), ticket);
        QCOMPARE(f.store->signedIn(), signedIn);
        // Both inputs are cleaned before sending: the address is trimmed and put in lower case,
        // and the spaces around the code are dropped.
        QCOMPARE(f.sent("POST", "/auth/identity").first().json,
                 json(R"({"provider":"email","email":"a@b.kg","code":"1234"})"));
    }

    // The typed name is trimmed before it is sent. On success the server's name wins unless it is
    // empty, in which case the trimmed one is kept: " Азамат " gives "Азамат".
    void registerAccount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QString>("result"); // "-" success
        QTest::addColumn<QString>("accountName");
        QTest::addRow("server name wins") << " Азамат " << QByteArray(QByteArray("200 ") + sessionReply) << "Азамат"
                                          << "-" << "Server Name";
        QTest::addRow("empty server name keeps the typed one")
            << " Азамат " << QByteArray(R"(200 {"token":"t","user":{"phone":"0700","name":""}})") << "Азамат" << "-"
            << "Азамат";
        // Three spaces trim to nothing, and the registration is still sent. Both names are then
        // empty, and so is the account's.
        QTest::addRow("name of spaces sends an empty name")
            << "   " << QByteArray(R"(200 {"token":"t","user":{"phone":"0700","name":""}})") << "" << "-" << "";
        QTest::addRow("refused") << "A" << QByteArray(R"(409 {"error":"phone_taken"})") << "A" << "phone_taken" << "";
        QTest::addRow("refused without a code") << "A" << QByteArray("409 {}") << "A" << "failed" << "";
        // A token without a user is not a usable session, so it is reported like a missing answer
        // and not like a refusal.
        QTest::addRow("broken session reply") << "A" << QByteArray(R"(200 {"token":"t"})") << "A" << "offline" << "";
        QTest::addRow("no connection") << "A" << QByteArray("drop") << "A" << "offline" << "";
    }

    void registerAccount()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, reply);
        QFETCH(QString, sentName);
        QFETCH(QString, result);
        QFETCH(QString, accountName);
        StoreFixture f;
        QVERIFY(f.load());
        f.answer("POST", "/auth/register", reply);
        const auto r = testutil::await(f.store->accountOps().registerAccount(u"T1"_s, typed, u"+996700123456"_s));
        f.sync();
        QCOMPARE(orDash(r), result);
        // The ticket and the phone go out as given; only the name differs from what was passed in.
        QJsonObject expected{{u"linkTicket"_s, u"T1"_s}, {u"name"_s, sentName}, {u"phone"_s, u"+996700123456"_s}};
        QCOMPARE(f.sent("POST", "/auth/register").first().json, QJsonValue(expected));
        QCOMPARE(f.store->signedIn(), result == u"-");
        // The account exists only after a success, so the expected name is not looked at in the
        // failing rows.
        if (result == u"-")
            QCOMPARE(f.store->account()->name, accountName);
    }

    // The operation reports whether the profile is now complete, which is not the same as whether
    // the request succeeded: "still needed" is answered with 200 and gives false.
    void completeProfile_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("needsProfile");
        QTest::addRow("server name") << QByteArray(R"(200 {"name":"Bek","needsProfile":false})") << true << "Bek" << false;
        // The reply has no name, so the one given is kept as typed, spaces included, and the
        // profile stays incomplete.
        QTest::addRow("still needed") << QByteArray(R"(200 {"needsProfile":true})") << false << " Bek " << true;
        // The name has the wrong type, so the reply is not applied at all: the old name and the
        // need for a profile both stay. A refusal ends the same way.
        QTest::addRow("name not text") << QByteArray(R"(200 {"name":5})") << false << "Айгуль" << true;
        QTest::addRow("not an object") << QByteArray("200 [1]") << false << "Айгуль" << true;
        QTest::addRow("refused") << QByteArray(R"(400 {"error":"x"})") << false << "Айгуль" << true;
    }

    void completeProfile()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, complete);
        QFETCH(QString, name);
        QFETCH(bool, needsProfile);
        StoreFixture f;
        QVERIFY(f.load());
        // Both this and the account signed in with say that the profile is needed, so each row
        // starts from that state.
        f.me = obj(R"({"needsProfile":true})");
        f.signIn(R"({"phone":"0555123456","name":"Айгуль","needsProfile":true})");
        QVERIFY(f.store->needsProfile());
        f.answer("PATCH", "/me", reply);
        QCOMPARE(testutil::await(f.store->accountOps().completeProfile(u" Bek "_s)), complete);
        QCOMPARE(f.sent("PATCH", "/me").first().json, json(R"({"name":" Bek "})")); // sent unchanged
        QCOMPARE(f.store->account()->name, name);
        QCOMPARE(f.store->needsProfile(), needsProfile);
        // The saved account must agree with the one in memory, in the failing rows too, where it
        // still has the old name.
        QVERIFY(f.prefs->text(Keys::account)->contains(name));
    }

    // A name of spaces trims to nothing and has no effect: no request and no change. A real name
    // is trimmed, kept locally and saved, whatever the server answers.
    void updateName()
    {
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        const int before = f.changes;
        testutil::await(f.store->accountOps().updateName(u"   "_s));
        QVERIFY(f.sent("PATCH", "/me").isEmpty());
        QCOMPARE(f.changes, before);

        // A refusal keeps the local name.
        f.answer("PATCH", "/me", R"(400 {"error":"bad_name"})");
        testutil::await(f.store->accountOps().updateName(u"  Бек "_s));
        QCOMPARE(f.store->account()->name, u"Бек"_s);
        QCOMPARE(f.sent("PATCH", "/me").first().json, json(R"({"name":"Бек"})"));
        QVERIFY(f.prefs->text(Keys::account)->contains(u"Бек"));
        // Just one change is announced for the new name; the refusal that follows adds no second
        // one.
        QCOMPARE(f.changes, before + 1);
    }

    // noCode is set for the error no_email alone. For another refusal or a lost connection both
    // flags stay false, so the caller can tell "cannot get a code" from "did not work this time".
    void requestDeletionCode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("debugCode");
        QTest::addColumn<bool>("noCode");
        QTest::addColumn<bool>("sent");
        QTest::addRow("sent") << QByteArray(R"(200 {"debugCode":"77"})") << false << "-" << false << true;
        QTest::addRow("sent, developer") << QByteArray(R"(200 {"debugCode":"77"})") << true << "77" << false << true;
        QTest::addRow("no e-mail") << QByteArray(R"(400 {"error":"no_email"})") << false << "-" << true << false;
        QTest::addRow("other refusal") << QByteArray(R"(400 {"error":"later"})") << false << "-" << false << false;
        QTest::addRow("no connection") << QByteArray("drop") << false << "-" << false << false;
    }

    void requestDeletionCode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, developer);
        QFETCH(QString, debugCode);
        QFETCH(bool, noCode);
        QFETCH(bool, sent);
        StoreFixture f;
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) {
            if (developer)
                p.setWhole(Keys::devDebugCodes, 1);
        }));
        f.answer("POST", "/auth/request-code", reply);
        // Without an account nothing is sent.
        DeletionCodeResult r = testutil::await(f.store->accountOps().requestDeletionCode());
        // A reply is already scripted, so the empty result comes from the missing account and not
        // from the server.
        QVERIFY(!r.sent && !r.noCode && !r.debugCode);
        QVERIFY(f.sent("POST", "/auth/request-code").isEmpty());

        f.signIn();
        r = testutil::await(f.store->accountOps().requestDeletionCode());
        QCOMPARE(orDash(r.debugCode), debugCode);
        QCOMPARE(r.noCode, noCode);
        QCOMPARE(r.sent, sent);
        // The phone is taken from the signed-in account, as the call has no arguments. The purpose
        // marks the code as one for deletion.
        QCOMPARE(f.sent("POST", "/auth/request-code").first().json,
                 json(R"({"phone":"0555123456","purpose":"delete"})"));
    }

    // "-" means deleted. A refusal without an error code gives "offline" here, where registration
    // and the e-mail sign-in give "failed".
    void deleteAccount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addRow("deleted") << QByteArray("204") << "-";
        QTest::addRow("wrong code") << QByteArray(R"(400 {"error":"bad_code"})") << "bad_code";
        QTest::addRow("refused without a code: offline") << QByteArray("400 {}") << "offline";
        QTest::addRow("no connection") << QByteArray("drop") << "offline";
    }

    void deleteAccount()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.answer("DELETE", "/me", reply);
        QCOMPARE(orDash(testutil::await(f.store->accountOps().deleteAccount(u"1234"_s))), result);
        QCOMPARE(f.sent("DELETE", "/me").first().json, json(R"({"code":"1234"})"));
        // Only a confirmed deletion signs out and removes the saved account. After a wrong code or
        // a lost connection the user stays signed in and can try again.
        QCOMPARE(f.store->signedIn(), result != u"-");
        QCOMPARE(f.prefs->contains(Keys::account), result != u"-");
    }

    void refreshAccessLoadsTheProfileThenSyncs()
    {
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        // This answer is set after the sign-in, so the workplace checked below is there for the
        // refresh to fetch.
        f.server.on("GET", "/v2/me").always(FakeReply::json(obj(R"({"workplaces":[{"role":"owner"}]})")));
        // Forgets the requests recorded so far, so that the first one seen below belongs to the
        // refresh and not to the sign-in.
        f.server.clearRequests();
        testutil::await(f.store->accountOps().refreshAccess());
        QCOMPARE(f.store->workplaces().size(), 1);
        const QList<RecordedRequest> all = f.server.requests();
        QVERIFY(!all.isEmpty());
        // The profile has to be asked for before anything else; the state follows, and is asked
        // for once.
        QCOMPARE(all.first().path, u"/v2/me"_s);
        QCOMPARE(f.sent("GET", "/state").size(), 1);
    }
};

// The store is tested without windows, so no GUI application is started.
QTEST_GUILESS_MAIN(TestStoreAccount)
#include "test_store_account.moc"
