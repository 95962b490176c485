// The demo server's profile calls through the store's own operations: the seeded verification,
// invitation, profiles, reviews and blocks, and what each change leaves behind.

#include "tools/demo_server.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_catalogue.h"
#include "core/ops_chats.h"
#include "core/ops_organization.h"
#include "core/ops_verification.h"
#include "core/prefs.h"
#include "support/fake_secure_store.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::await;

namespace {

// One running demo with one signed-in account. Each test makes its own, so reviews, blocks and
// invitations changed in one test start fresh in the next. The store is the last member, so it is
// destroyed before the server and clock it uses.
struct Demo {
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    DemoServer server{[this] { return clock.now(); }};
    QHash<QString, QString> codes;
    std::unique_ptr<AppStore> store;

    // The body of a destructor runs before the members are destroyed, so unfinished calls get up
    // to three seconds to end while the server can still answer. The store is null when signIn()
    // stopped before loading it.
    ~Demo()
    {
        if (store)
            (void)QTest::qWaitFor([this] { return store->isIdle(); }, 3000);
    }

    // The demo started and the store signed in with the address.
    bool signIn(const char* email)
    {
        // Set before start() so that the code for the address is caught. The codes hash is read
        // further down, once requestEmailCode() has finished.
        server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
        if (!server.start())
            return false;
        AppStoreDeps deps;
        deps.prefs = std::make_unique<MemoryPrefs>();
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        store = await(AppStore::load(std::move(deps)));
        const QString address = QString::fromLatin1(email);
        if (await(store->accountOps().requestEmailCode(address)).error)
            return false;
        // The result is not looked at here: a refused sign-in shows up as signedIn() being false
        // at the end, which fails the caller's check.
        await(store->accountOps().signInWithEmail(address, codes.value(address)));
        await(store->sync());
        return store->signedIn();
    }
};

// For calls that return an optional error, an empty optional is the success.
bool ok(const std::optional<CallError>& e)
{
    return !e;
}

// Keeps three outcomes apart: success gives an empty string, an error without a code gives "-",
// and otherwise the code itself. A comparison with an expected code therefore fails both when the
// call went through and when it failed without saying why.
QString code(const std::optional<CallError>& e)
{
    return e ? e->code.value_or(u"-"_s) : QString();
}

} // namespace

class TestDemoProfile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownerVerificationAndWorkplaces()
    {
        Demo d;
        QVERIFY(d.signIn(DemoServer::ownerEmail));
        // The operations work on the Demo's store. They are declared after the Demo, so they are
        // gone before the store is.
        AccountOps account = d.store->accountOps();
        OrganizationOps verification = d.store->organizationOps();
        // The salon's application is under review: read-only, every required document in.
        const std::optional<QJsonObject> current = d.store->currentWorkplace();
        QVERIFY(current);
        // The id is taken from the current workplace, and the verification calls below are made
        // with it.
        const QString org = current->value("organizationId"_L1).toString();
        QCOMPARE(current->value("verificationStatus"_L1).toString(), u"pending_review"_s);
        const CallResult<OrganizationVerification> o = await(verification.verification(org));
        QVERIFY(o.ok());
        QCOMPARE(o.value->application->documents.size(), 2);
        // The form is blank, yet the answer is about the application's state and not about missing
        // fields: an application under review is closed to changes whatever is sent.
        QCOMPARE(code(await(verification.saveApplication(org, VerificationForm{}))), u"already_submitted"_s);
        // An organization the owner does not belong to is answered as not found. This call reports
        // its error inside the result and not as an optional error, so code() does not fit it.
        const CallResult<OrganizationVerification> other = await(verification.verification(u"elsewhere"_s));
        QVERIFY(!other.ok());
        QCOMPARE(other.error.code, std::optional<QString>(u"not_found"_s));

        // The pending invitation: accepted, it becomes a workplace one can switch to.
        QCOMPARE(d.store->invitations().size(), 1);
        // Accepting changes the server's side. The refresh that follows brings the new access into
        // the store, where the invitation is then gone and a second workplace stands in the list.
        QVERIFY(ok(await(account.acceptInvitation(u"inv-1"_s))));
        await(account.refreshAccess());
        QVERIFY(d.store->invitations().isEmpty());
        QCOMPARE(d.store->workplaces().size(), 2);
        // An invitation can be used once: the same id is unknown the second time.
        QCOMPARE(code(await(account.acceptInvitation(u"inv-1"_s))), u"not_found"_s);
        // The same pattern as above: switch, refresh, then read the current workplace from the
        // store.
        QVERIFY(ok(await(account.switchWorkplace(u"demo-studio"_s))));
        await(account.refreshAccess());
        QCOMPARE(d.store->currentWorkplace()->value("organizationId"_L1).toString(), u"demo-studio"_s);
        QCOMPARE(code(await(account.switchWorkplace(u"nowhere"_s))), u"not_found"_s);

        // The business profile: visits ahead block its deletion.
        const CallResult<DeletionPreview> preview =
            await(account.profileDeletionPreview(ProfileRef::of(d.store->profiles().at(1))));
        // A successful preview does not mean the profile may go. What stands in the way is listed
        // in its blockers.
        QVERIFY(preview.ok());
        QVERIFY(preview.value->blockers.contains(u"has_future_bookings"_s));
        QVERIFY(preview.value->members > 0);

        // The reviews about the salon's work, and the block the owner made.
        const CallResult<WorkReviews> work = await(account.workReviews());
        QVERIFY(work.ok());
        QVERIFY(work.value->count >= 2);
        // The count and the list come separately in the reply and must agree.
        QCOMPARE(work.value->reviews.size(), work.value->count);
        const CallResult<QList<BlockEntry>> blocks = await(account.blocks());
        QVERIFY(blocks.ok());
        QCOMPARE(blocks.value->size(), 1);
        // The id comes from the list just read, and the list is fetched again afterwards to see
        // the block gone. With the list empty, "block-2" cannot be one of the owner's blocks and
        // is answered as not found.
        QVERIFY(ok(await(account.unblock(blocks.value->first().id))));
        QVERIFY(await(account.blocks()).value->isEmpty());
        QCOMPARE(code(await(account.unblock(u"block-2"_s))), u"not_found"_s);
    }

    void masterProfileAndPortfolio()
    {
        Demo d;
        QVERIFY(d.signIn(DemoServer::ownerEmail));
        AccountOps account = d.store->accountOps();
        // None yet: an empty reply.
        CallResult<ProfessionalProfile> pro = await(account.professionalProfile());
        QVERIFY(pro.ok());
        // With no profile made yet, the call still succeeds and the status reads as "draft", so
        // callers need no separate case for a missing profile.
        QCOMPARE(pro.value->status, u"draft"_s);
        // The third value, the list of categories, is empty here, and that alone is named in the
        // refusal. The next save fills it and goes through.
        QCOMPARE(code(await(account.saveProfessionalProfile({u"Алия"_s, QString(), {}, QString(), std::nullopt}, true))),
                 u"categories_required"_s);
        QVERIFY(ok(await(account.saveProfessionalProfile({u"Алия"_s, u"О себе"_s, {u"Стрижка"_s}, u"Бишкек"_s, std::nullopt}, true))));
        // The result held is a copy from before the save, so it has to be fetched again to show
        // the pending status and the category.
        pro = await(account.professionalProfile());
        QCOMPARE(pro.value->status, u"pending"_s);
        QCOMPARE(pro.value->categories, QStringList{u"Стрижка"_s});
        // The two flags differ here, true then false, and the work is refused for lack of the
        // client's consent. With true and true, in the call below, it is accepted.
        QCOMPARE(code(await(account.addPortfolioWork({u"data:image/jpeg;base64,AA"_s, QString(), true, false}))),
                 u"client_consent_required"_s);
        QVERIFY(ok(await(account.addPortfolioWork({u"data:image/jpeg;base64,AA"_s, u"Каре"_s, true, true}))));
        pro = await(account.professionalProfile());
        QCOMPARE(pro.value->portfolio.size(), 1);
        // The server gives the work its id, so it has to be read from the fetched profile before
        // the work can be deleted.
        QVERIFY(ok(await(account.deletePortfolioWork(pro.value->portfolio.first().id))));
        QVERIFY(await(account.professionalProfile()).value->portfolio.isEmpty());
    }

    // A review and a message the client writes get ids no seeded record has: editing the new
    // review changes it alone.
    void newRecordsHaveIdsOfTheirOwn()
    {
        Demo d;
        QVERIFY(d.signIn(DemoServer::clientEmail));
        // A visit in the past without a review is needed, since canReview() has to agree before
        // one can be added. The pointer is checked first in the line below, then opened.
        const std::optional<Booking> visit = d.store->bookingById(u"b-barber-past"_s);
        QVERIFY(visit && d.store->canReview(*visit));
        ReviewDraft draft;
        draft.stars = 5;
        draft.comment = u"Быстро и аккуратно"_s;
        QCOMPARE(await(d.store->catalogueOps().addReview(*visit, draft)), std::nullopt);
        // A copy, so that its id stays usable after the sync below renews the store's data.
        const Salon salon = *d.store->salonById(QString::fromLatin1(DemoServer::salonId));
        await(d.store->chatOps().sendMessage(salon, u"Спасибо!"_s));
        // After the sync the lists hold what the server answers, with the ids it gave the new
        // review and message.
        await(d.store->sync());

        QStringList ratings;
        QString written;
        // addReview() gives back no id, so the new review is recognised by its comment, while the
        // ids of the whole list are gathered for the count below.
        for (const Review& r : d.store->reviews()) {
            ratings.append(r.id);
            if (r.comment == draft.comment)
                written = r.id;
        }
        QVERIFY(!written.isEmpty());
        // If the new review had been given a seeded review's id, that id would be counted twice.
        QCOMPARE(ratings.count(written), 1);
        QStringList messages;
        for (const ChatMessage& m : d.store->chats().value(salon.id))
            messages.append(m.id);
        // A set drops repeats, so its size equals the list's only when no two messages share an
        // id.
        QCOMPARE(QSet<QString>(messages.begin(), messages.end()).size(), messages.size());

        // Looks the review up afresh on each call and returns a copy, so the value taken before
        // the edit is not touched by it.
        const auto seeded = [&] {
            for (const Review& r : d.store->reviews()) {
                if (r.id == u"r-1")
                    return r;
            }
            return Review{};
        };
        const Review before = seeded();
        // Changes the stars from 5 to 3 by id. Were the id shared with "r-1", the seeded review
        // would change with it and the comparison below would fail.
        QVERIFY(ok(await(d.store->accountOps().editRating(written, RatingEdit{3, u"Потом передумала"_s, false}))));
        await(d.store->sync());
        QCOMPARE(seeded(), before);
        for (const Review& r : d.store->reviews()) {
            if (r.id == written)
                QCOMPARE(r.stars, 3);
        }
    }

    void clientReviewsAndBlocks()
    {
        Demo d;
        QVERIFY(d.signIn(DemoServer::clientEmail));
        AccountOps account = d.store->accountOps();
        const CallResult<QList<OwnReview>> mine = await(account.myReviews());
        QVERIFY(mine.ok());
        QCOMPARE(mine.value->size(), 2);
        // Taken from the fetched list; the edits and the deletion below work on this one review.
        const QString id = mine.value->first().id;
        // The comment has a space at either end, which must be gone when it is read back, and the
        // last flag makes the review anonymous.
        QVERIFY(ok(await(account.editRating(id, RatingEdit{3, u" Нормально "_s, true}))));
        // Fetched from the server again. The edited review is expected to keep its place at the
        // head of the list.
        const OwnReview edited = await(account.myReviews()).value->first();
        QCOMPARE(edited.stars, 3);
        QCOMPARE(edited.comment, u"Нормально"_s);
        QVERIFY(edited.anonymous);
        // Zero stars is below the accepted range. The refusal names the stars, so it is told apart
        // from an unknown or foreign review.
        QCOMPARE(code(await(account.editRating(id, RatingEdit{0, QString(), false}))), u"invalid_stars"_s);
        QVERIFY(ok(await(account.deleteRating(id))));
        QCOMPARE(await(account.myReviews()).value->size(), 1);
        // Someone else's review is not the client's to change.
        QCOMPARE(code(await(account.deleteRating(u"r-2"_s))), u"forbidden"_s);
        // A client has no workplace; the seeded block is there, and blocking adds one.
        QVERIFY(d.store->workplaces().isEmpty());
        QCOMPARE(await(account.blocks()).value->size(), 1);
        // sendBlock() returns an optional error, so the negation means that the block was
        // accepted. The target is named by its kind and its id together.
        QVERIFY(!await(d.store->sendBlock({u"provider"_s, u"demo-salon"_s}, std::nullopt)));
        QCOMPARE(await(account.blocks()).value->size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDemoProfile)
#include "test_demo_profile.moc"
