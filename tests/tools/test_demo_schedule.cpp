// The demo server's schedule: the owner's day in every state with questions due, requests at both
// branches, the second and the archived branch, the day calendar with its break and free windows,
// and the branch actions with their refusals.

#include "tools/demo_server.h"

#include "core/api.h"
#include "core/app_store.h"
#include "core/day_calendar.h"
#include "core/ops_account.h"
#include "core/ops_bookings.h"
#include "core/ops_staff.h"
#include "core/prefs.h"
#include "support/fake_secure_store.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// A Wednesday morning.
const QDateTime startTime(QDate(2025, 3, 5), QTime(11, 0));

struct Demo {
    ManualClock clock{startTime};
    DemoServer server{[this] { return clock.now(); }};
    QHash<QString, QString> codes;
    std::unique_ptr<AppStore> store;

    bool start()
    {
        server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
        return server.start();
    }

    ~Demo()
    {
        if (store)
            (void)QTest::qWaitFor([this] { return store->isIdle(); }, 3000);
    }

    // The store, signed in with the address's code after its first pass.
    AppStore& signedIn(const QString& email)
    {
        AppStoreDeps deps;
        deps.prefs = std::make_unique<MemoryPrefs>();
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        store = testutil::await(AppStore::load(std::move(deps)));
        testutil::await(store->accountOps().requestEmailCode(email));
        testutil::await(store->accountOps().signInWithEmail(email, codes.value(email)));
        testutil::await(store->sync());
        return *store;
    }
};

const QString owner = QString::fromLatin1(DemoServer::ownerEmail);

QSet<BookingStatus> statusesOn(const AppStore& store, const QDate& day)
{
    QSet<BookingStatus> out;
    for (const Booking& b : store.salonBookings()) {
        if (b.startAt.date() == day)
            out.insert(b.status);
    }
    return out;
}

} // namespace

class TestDemoSchedule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownersDay()
    {
        Demo demo;
        QVERIFY(demo.start());
        AppStore& store = demo.signedIn(owner);
        QVERIFY(store.workMode());
        QCOMPARE(store.ownSalon()->id, QString::fromLatin1(DemoServer::salonId));
        QCOMPARE(store.branches().size(), 2);
        QVERIFY(store.salonById(u"demo-salon-south"_s)->closedAt);
        QVERIFY(store.salonStaff().size() >= 3);

        // Every state of a visit on today's list, and a question of each kind due.
        const QSet<BookingStatus> today = statusesOn(store, startTime.date());
        for (BookingStatus s : {BookingStatus::booked, BookingStatus::moved, BookingStatus::pendingMove,
                                BookingStatus::inProgress, BookingStatus::readyForPayment, BookingStatus::completed,
                                BookingStatus::canceled, BookingStatus::noShow, BookingStatus::pendingApproval})
            QVERIFY2(today.contains(s), qPrintable(wireName(s)));
        QVERIFY(store.asksArrival(*store.bookingById(u"b-arrival"_s)));
        QVERIFY(store.asksFinish(*store.bookingById(u"b-finish"_s)));
        // Requests at both branches reach the director.
        QStringList places;
        for (const Booking& b : store.pendingRequests())
            places << b.providerId;
        QVERIFY(places.contains(QString::fromLatin1(DemoServer::salonId)));
        QVERIFY(places.contains(u"demo-salon-east"_s));

        // The day calendar: the hours with the break, and masters' free windows around the visits.
        const auto reply = testutil::await(store.bookingOps().loadDayCalendar(store.ownSalon()->id, startTime.date()));
        QVERIFY(reply);
        const auto day = readDayCalendar(*reply, startTime);
        QVERIFY(day && !day->closed);
        QCOMPARE(day->hours->value("breakStart"_L1).toString(), u"13:00"_s);
        QVERIFY(day->windows.size() >= 3);
    }

    void boardDayAndMoves()
    {
        Demo demo;
        QVERIFY(demo.start());
        AppStore& store = demo.signedIn(owner);
        // Two of one master's visits overlap: the board puts them side by side.
        const auto cut = store.bookingById(u"b-board-cut"_s);
        const auto brows = store.bookingById(u"b-board-brows"_s);
        QVERIFY(cut && brows && cut->worker == brows->worker);
        QVERIFY(brows->startAt < store.endOf(*cut));
        // A move to a time nobody holds is taken; one onto another visit is refused as taken.
        const Booking color = *store.bookingById(u"b-board-color"_s);
        const QDateTime free = QDateTime(startTime.date(), QTime(18, 0));
        const RescheduleResult moved = testutil::await(store.bookingOps().reschedule(color.id, free, color.worker));
        QVERIFY2(moved.ok, qPrintable(moved.code.value_or(QString())));
        QCOMPARE(store.bookingById(color.id)->startAt, free);
        QCOMPARE(store.bookingById(color.id)->status, BookingStatus::moved);
        const RescheduleResult busy =
            testutil::await(store.bookingOps().reschedule(color.id, cut->startAt, cut->worker));
        QVERIFY(!busy.ok);
        QCOMPARE(busy.code, std::optional<QString>(u"slot_busy"_s));
        QCOMPARE(store.bookingById(color.id)->startAt, free);
    }

    void branchActions()
    {
        Demo demo;
        QVERIFY(demo.start());
        AppStore& store = demo.signedIn(owner);
        const QString east = u"demo-salon-east"_s;
        QCOMPARE(testutil::await(store.staffOps().hideBranch(east)), std::nullopt);
        QVERIFY(store.salonById(east)->hidden);
        QCOMPARE(testutil::await(store.staffOps().publishBranch(east)), std::nullopt);
        QVERIFY(!store.salonById(east)->hidden);
        QCOMPARE(testutil::await(store.staffOps().restoreBranch(u"demo-salon-south"_s)), std::nullopt);
        QCOMPARE(store.branches().size(), 3);
        QCOMPARE(testutil::await(store.staffOps().restoreBranch(east)),
                 std::optional(CallError::refusal(u"not_closed"_s)));
        // A branch with history cannot go, nor the main salon; a new empty one can.
        QCOMPARE(testutil::await(store.staffOps().deleteBranch(east)),
                 std::optional(CallError::refusal(u"branch_has_history"_s)));
        QCOMPARE(testutil::await(store.staffOps().deleteBranch(QString::fromLatin1(DemoServer::salonId))),
                 std::optional(CallError::refusal(u"main_salon"_s)));
        QCOMPARE(testutil::await(store.staffOps().openBranch(u"Запад"_s)), std::nullopt);
        const QString west = store.ownSalon()->id;
        QCOMPARE(store.ownSalon()->name, u"Запад"_s);
        QCOMPARE(testutil::await(store.staffOps().deleteBranch(west)), std::nullopt);
        QVERIFY(!store.salonById(west));
        QCOMPARE(testutil::await(store.staffOps().hideBranch(u"nowhere"_s)),
                 std::optional(CallError::refusal(u"not_found"_s)));
    }

    void branchActionsAskTheRightAndConfirmation()
    {
        Demo demo;
        QVERIFY(demo.start());
        const QString client = QString::fromLatin1(DemoServer::clientEmail);
        Api api(demo.server.baseUrl());
        testutil::await(api.requestEmailCode(client));
        api.setToken(testutil::await(api.signInWithEmail(client, demo.codes.value(client))).value("token"_L1).toString());
        const auto refusal = [&](QByteArray method, ApiPath path, QJsonObject body) -> std::optional<QString> {
            try {
                testutil::await(api.v2(method, path, body));
            } catch (const ApiError& e) {
                return e.code;
            }
            return std::nullopt;
        };
        QCOMPARE(refusal("POST", ApiPath(u"/branches").id(u"demo-salon-east"_s).lit(u"hide"), {}),
                 std::optional(u"forbidden"_s));
        Api ownerApi(demo.server.baseUrl());
        testutil::await(ownerApi.requestEmailCode(owner));
        ownerApi.setToken(testutil::await(ownerApi.signInWithEmail(owner, demo.codes.value(owner))).value("token"_L1).toString());
        try {
            testutil::await(ownerApi.v2("DELETE", ApiPath(u"/branches").id(u"demo-salon-south"_s), QJsonObject{}));
            QFAIL("deleted without a confirmation");
        } catch (const ApiError& e) {
            QCOMPARE(e.code, std::optional(u"confirm_required"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoSchedule)
#include "test_demo_schedule.moc"
