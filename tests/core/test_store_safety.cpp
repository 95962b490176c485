/*
 * Checks the store's report and block calls against a fake server: what is sent, how the reply
 * turns into a CallError, and when the state is fetched again. The store tests each build and load
 * a StoreFixture, sign in where the case needs it, and register the replies before the call whose
 * result they await. outcome() flattens that result to one word, so a single table can serve both
 * calls. The last test needs no store and feeds exceptions straight to CallError::of().
 */
#include "core/app_store.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;

namespace {

// "-" for success, "offline" for no answer, else the refusal's code or "refused".
QString outcome(const std::optional<CallError>& e)
{
    if (!e)
        return u"-"_s;
    // The code matters for a refusal alone; an error that is not a refusal gives "offline"
    // whatever else it holds.
    return e->refused ? e->code.value_or(u"refused"_s) : u"offline"_s;
}

// "-" stands for no place id.
std::optional<QString> placeOf(const QString& cell)
{
    return cell == u"-" ? std::nullopt : std::optional<QString>(cell);
}

// One fake reply and the outcome it must lead to. sends_data() uses every row twice, as a report
// and as a block, so a new row has to hold for both.
struct ReplyRow {
    const char* name;
    const char* reply;
    const char* provider;
    const char* result;
};

const ReplyRow replyRows[] = {
    {"accepted, with a place", "201 {}", "p1", "-"},
    {"accepted without a body, no place", "204", "-", "-"},
    {"refused with a code", R"(409 {"error":"already_reported"})", "p1", "already_reported"},
    {"refused without a code", "400 {}", "p1", "refused"},
    {"an error page is no answer", "html 502", "p1", "offline"},
    {"no connection", "drop", "p1", "offline"},
};

} // namespace

class TestStoreSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sends_data()
    {
        QTest::addColumn<bool>("isBlock");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("result");
        for (const bool isBlock : {false, true}) {
            for (const ReplyRow& r : replyRows)
                QTest::addRow("%s: %s", isBlock ? "block" : "report", r.name)
                    << isBlock << QByteArray(r.reply) << QString::fromUtf8(r.provider) << QString::fromUtf8(r.result);
        }
    }

    void sends()
    {
        QFETCH(bool, isBlock);
        QFETCH(QByteArray, reply);
        QFETCH(QString, provider);
        QFETCH(QString, result);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        const QByteArray path = isBlock ? "/v2/blocks" : "/v2/reports";
        f.answer("POST", path, reply);
        // Counted after the sign-in, so that fetches made by loading and signing in are not taken
        // for the block's own.
        const int passes = f.sent("GET", "/state").size();
        // Ids travel in the body as they are; the paths hold none.
        const SafetyTarget target{u"review"_s, u"r/1?x=#"_s};
        const std::optional<CallError> error =
            testutil::await(isBlock ? f.store->sendBlock(target, placeOf(provider))
                                    : f.store->sendReport(target, placeOf(provider), u"  Грубость\n "_s));
        QCOMPARE(outcome(error), result);
        const QList<RecordedRequest> sent = f.sent("POST", path);
        // A dropped connection may lead to a resend, so the number of requests is left open and
        // the first one is examined.
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first().header("authorization"), QByteArray("Bearer tok"));
        QJsonObject expected{{u"targetType"_s, u"review"_s}, {u"targetId"_s, u"r/1?x=#"_s}};
        // The reason goes out trimmed of its outer spaces and line break, and belongs to a report
        // alone.
        if (!isBlock)
            expected.insert(u"reason"_s, u"Грубость"_s);
        if (placeOf(provider))
            expected.insert(u"providerId"_s, provider);
        QCOMPARE(sent.first().json, QJsonValue(expected));
        // Only an accepted block brings a synchronisation, and it has ended when the call does.
        QCOMPARE(f.sent("GET", "/state").size(), passes + (isBlock && result == u"-" ? 1 : 0));
        // The second count, taken once the store is idle, would catch a fetch that started late,
        // after the call had already returned.
        QTRY_VERIFY(f.store->isIdle());
        QCOMPARE(f.sent("GET", "/state").size(), passes + (isBlock && result == u"-" ? 1 : 0));
    }

    void signedOutSendsNothing()
    {
        StoreFixture f;
        QVERIFY(f.load());
        // Both paths would accept, so "forbidden" can come only from the store itself.
        f.answer("POST", "/v2/reports", "201 {}");
        f.answer("POST", "/v2/blocks", "201 {}");
        QCOMPARE(outcome(testutil::await(f.store->sendReport({u"worker"_s, u"w1"_s}, std::nullopt, u"Спам"_s))),
                 u"forbidden"_s);
        QCOMPARE(outcome(testutil::await(f.store->sendBlock({u"provider"_s, u"p1"_s}, u"p1"_s))), u"forbidden"_s);
        QTRY_VERIFY(f.store->isIdle());
        QVERIFY(f.sent("POST", "/v2/reports").isEmpty());
        QVERIFY(f.sent("POST", "/v2/blocks").isEmpty());
    }

    void blockAnsweredAfterSignOutDoesNotSync()
    {
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.server.on("POST", "/v2/blocks").reply(FakeReply::empty(204).held());
        auto block = f.store->sendBlock({u"review"_s, u"r1"_s}, std::nullopt);
        // The request must have reached the server before the sign-out; otherwise the test could
        // pass without a block under way.
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.store->signOut();
        const int passes = f.sent("GET", "/state").size();
        f.server.releaseHeld();
        // The block still counts as accepted, although the user is gone by the time the answer
        // arrives.
        QCOMPARE(outcome(testutil::await(std::move(block))), u"-"_s);
        QTRY_VERIFY(f.store->isIdle());
        QCOMPARE(f.sent("GET", "/state").size(), passes);
    }

    void callErrorOfWhatARequestThrew()
    {
        // An ApiError is a refusal whatever its status, even a 500 without a code. Failures of
        // other kinds, and exceptions unknown to the store, become noConnection().
        QCOMPARE(CallError::of(std::make_exception_ptr(ApiError(409, u"blocked"_s))), CallError::refusal(u"blocked"_s));
        QCOMPARE(CallError::of(std::make_exception_ptr(ApiError(500, std::nullopt))), CallError::refusal(std::nullopt));
        QCOMPARE(CallError::of(std::make_exception_ptr(ApiFailure(ApiFailure::Kind::Timeout))), CallError::noConnection());
        QCOMPARE(CallError::of(std::make_exception_ptr(std::runtime_error("x"))), CallError::noConnection());
        // A null exception_ptr must not be rethrown, so it needs an answer of its own.
        QCOMPARE(CallError::of(nullptr), CallError::noConnection());
    }
};

QTEST_GUILESS_MAIN(TestStoreSafety)
#include "test_store_safety.moc"
