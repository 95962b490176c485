// The demo server's schedule: the owner's day in every state with questions due, requests at both
// branches, the second and the archived branch, the day calendar with its break and free windows,
// and the branch actions with their refusals.

#include "tools/demo_server.h"

#include "core/api.h"
#include "core/app_store.h"
#include "core/clock_minutes.h"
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

// A demo whose starting moment the test chooses and which can hold several signed-in stores at
// once. start() must have succeeded before signedIn() is called, because signing in needs the
// running server and the code sink.
struct Demo {
    // The default is 11:00, the middle of a working morning; tests about odd hours pass their own
    // moment. The clock is set before the server is built.
    explicit Demo(const QDateTime& at = startTime) : clock(at) {}

    ManualClock clock;
    DemoServer server{[this] { return clock.now(); }};
    QHash<QString, QString> codes;
    // The stores are held by pointer, so a reference returned by signedIn() stays valid when a
    // later sign-in makes the vector grow. As the last member they are destroyed before the server
    // and the clock.
    std::vector<std::unique_ptr<AppStore>> stores;

    bool start()
    {
        server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
        return server.start();
    }

    // Gives each store up to three seconds to finish its calls while the server is still there to
    // answer them.
    ~Demo()
    {
        for (const auto& store : stores)
            (void)QTest::qWaitFor([&] { return store->isIdle(); }, 3000);
    }

    // A store signed in with the address's code after its first pass.
    AppStore& signedIn(const QString& email)
    {
        // Each store gets preferences and a secure store of its own, so the owner and a client can
        // be signed in side by side on one server without sharing a session.
        AppStoreDeps deps;
        deps.prefs = std::make_unique<MemoryPrefs>();
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        stores.push_back(testutil::await(AppStore::load(std::move(deps))));
        // Refers to the store on the heap, not to the slot in the vector.
        AppStore& store = *stores.back();
        testutil::await(store.accountOps().requestEmailCode(email));
        testutil::await(store.accountOps().signInWithEmail(email, codes.value(email)));
        testutil::await(store.sync());
        return store;
    }
};

const QString owner = QString::fromLatin1(DemoServer::ownerEmail);
const QString client = QString::fromLatin1(DemoServer::clientEmail);

// Minutes since midnight, so that times can be compared with opening hours as plain numbers: 13:30
// becomes 13 * 60 + 30 = 810.
int minutesOfDay(const QDateTime& t)
{
    return t.time().hour() * 60 + t.time().minute();
}

// What is wrong with a seeded visit as the store reads it, or nothing: it lies outside its place's
// hours of its day or on the break, its master does not do one of its services, or its state does
// not fit its time.
QString faultOf(const AppStore& store, const Booking& b, const QDateTime& now)
{
    // Keys of the schedule, Monday first. Qt counts weekdays from 1 for Monday, hence the minus
    // one below: a Wednesday is 3 and picks index 2, "wed".
    static const QStringList weekdays{u"mon"_s, u"tue"_s, u"wed"_s, u"thu"_s, u"fri"_s, u"sat"_s, u"sun"_s};
    const auto place = store.salonById(b.providerId);
    if (!place)
        return u"no place"_s;
    // A day missing from the schedule and a day stored without hours both come out empty, and both
    // count as closed.
    const auto day = place->schedule.value(weekdays.at(b.startAt.date().dayOfWeek() - 1));
    if (!day)
        return u"closed that day"_s;
    const int start = minutesOfDay(b.startAt);
    // The end is not wrapped at midnight. A visit of an hour from 23:30 ends at 1410 + 60 = 1470,
    // later than a closing time on the same day can be, and so is caught.
    const int end = start + store.durationOf(b);
    // The fallbacks make unreadable hours fail: with opening at 1440 no start is late enough, and
    // with closing at -1 no end is early enough.
    if (start < clockMinutes(day->open).value_or(24 * 60) || end > clockMinutes(day->close).value_or(-1))
        return u"outside the hours"_s;
    const auto breakStart = clockMinutes(day->breakStart);
    const auto breakEnd = clockMinutes(day->breakEnd);
    // Touching the break is allowed. With a break from 13:00, a visit that ends at 780 gives 780 <
    // 780, which is false, so it does not overlap. A day without both ends of a break skips the
    // test.
    if (breakStart && breakEnd && start < *breakEnd && *breakStart < end)
        return u"on the break"_s;
    const auto master = store.workerOf(b);
    if (!master)
        return u"no master"_s;
    // A visit can hold several services, and the master must do each of them, matched by title.
    for (const Service& s : store.servicesOf(b)) {
        if (!master->services.contains(s.title))
            return master->name + u" does not do "_s + s.title;
    }
    // States that can arise only once a visit has started, against those below that still wait for
    // its time. Booked and canceled are in neither set, as they fit a visit before or after its
    // start.
    static const QSet<BookingStatus> begun{BookingStatus::inProgress, BookingStatus::readyForPayment,
                                           BookingStatus::completed, BookingStatus::noShow};
    static const QSet<BookingStatus> waiting{BookingStatus::pendingApproval, BookingStatus::pendingMove,
                                             BookingStatus::moved};
    // A visit that starts exactly now counts as begun: it may be in progress, but it may no longer
    // be waiting for an answer.
    if ((begun.contains(b.status) && b.startAt > now) || (waiting.contains(b.status) && b.startAt <= now))
        return u"state "_s + wireName(b.status) + u" at that time"_s;
    return {};
}

// Gathers the distinct states among the salon's visits that start on the given date, whatever
// their number.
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
        // The archived branch is left out of branches() but can still be looked up by its id, as
        // the next line does. Restoring it in branchActions() brings the count to three.
        QCOMPARE(store.branches().size(), 2);
        QVERIFY(store.salonById(u"demo-salon-south"_s)->closedAt);
        QVERIFY(store.salonStaff().size() >= 3);

        // Every state of a visit on today's list, and a question of each kind due.
        const QSet<BookingStatus> today = statusesOn(store, startTime.date());
        // A missing state is named in the failure message, so it is clear which seeded visit to
        // look for.
        for (BookingStatus s : {BookingStatus::booked, BookingStatus::moved, BookingStatus::pendingMove,
                                BookingStatus::inProgress, BookingStatus::readyForPayment, BookingStatus::completed,
                                BookingStatus::canceled, BookingStatus::noShow, BookingStatus::pendingApproval})
            QVERIFY2(today.contains(s), qPrintable(wireName(s)));
        // These questions depend on the time as well as the state of the visit, so they hold for a
        // demo that starts at 11:00.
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
        // The reply is raw JSON. Reading it takes the current moment too and may give nothing, so
        // the result is checked before its hours and windows are used.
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
        // The overlap counts only if both visits belong to the same master; two masters may work
        // at the same hour.
        QVERIFY(cut && brows && cut->worker == brows->worker);
        QVERIFY(brows->startAt < store.endOf(*cut));
        // A move to a time nobody holds is taken; one onto another visit is refused as taken.
        const Booking color = *store.bookingById(u"b-board-color"_s);
        // The hour is assumed free for this master in the seeded day; if a seeded visit were
        // placed there, the first move would be refused.
        const QDateTime free = QDateTime(startTime.date(), QTime(18, 0));
        const RescheduleResult moved = testutil::await(store.bookingOps().reschedule(color.id, free, color.worker));
        QVERIFY2(moved.ok, qPrintable(moved.code.value_or(QString())));
        // Read without a sync, so the move itself must have updated the store, both the time and
        // the state.
        QCOMPARE(store.bookingById(color.id)->startAt, free);
        QCOMPARE(store.bookingById(color.id)->status, BookingStatus::moved);
        const Booking taken = *store.bookingById(u"b-today-4"_s);
        // Guards the test's own ground: if the two visits had different masters, moving one onto
        // the other would not be a clash.
        QCOMPARE(taken.worker, color.worker);
        const RescheduleResult busy = testutil::await(store.bookingOps().reschedule(color.id, taken.startAt, taken.worker));
        QVERIFY(!busy.ok);
        QCOMPARE(busy.code, std::optional<QString>(u"slot_busy"_s));
        // The visit stays at 18:00, where the first move put it, so a refused move leaves nothing
        // half done.
        QCOMPARE(store.bookingById(color.id)->startAt, free);
    }

    // Whatever hour the demo starts, every seeded visit lies inside its place's hours, off the
    // break, with a master who does its services and a state its time allows; no master is in two
    // places at once but for the board's one overlap; and no two records share an id.
    void seedKeepsToHoursAndMasters_data()
    {
        QTest::addColumn<QDateTime>("now");
        // With the whole working day still ahead, a visit that has already begun cannot lie inside
        // today's hours and has to be seeded on an earlier day.
        QTest::addRow("Wednesday 00:30") << QDateTime(QDate(2025, 3, 5), QTime(0, 30));
        QTest::addRow("Wednesday noon") << QDateTime(QDate(2025, 3, 5), QTime(12, 0));
        QTest::addRow("Wednesday, in the break") << QDateTime(QDate(2025, 3, 5), QTime(13, 30));
        // The opposite edge: today's hours are over, so requests still waiting for an answer have
        // to lie on a later day.
        QTest::addRow("Wednesday 23:30") << QDateTime(QDate(2025, 3, 5), QTime(23, 30));
        // 8 March 2025 is a Saturday, so visits pushed to the next day must fit that Sunday's
        // hours.
        QTest::addRow("Saturday 23:30, a short Sunday next") << QDateTime(QDate(2025, 3, 8), QTime(23, 30));
    }
    void seedKeepsToHoursAndMasters()
    {
        QFETCH(QDateTime, now);
        Demo demo(now);
        QVERIFY(demo.start());
        QMap<QString, Booking> all;
        // The list is evaluated from left to right, so the owner's store is made first and is the
        // one stores.front() gives below. Both accounts are read because they need not see the
        // same visits.
        for (AppStore* store : {&demo.signedIn(owner), &demo.signedIn(client)}) {
            // Ids are checked within one store. The same visit may rightly appear for both the
            // owner and the client, and the map merges those two copies by id.
            QSet<QString> ids;
            for (const Booking& b : store->bookings()) {
                QVERIFY2(!ids.contains(b.id), qPrintable(b.id));
                ids.insert(b.id);
                const QString fault = faultOf(*store, b, now);
                QVERIFY2(fault.isEmpty(), qPrintable(b.id + u": "_s + fault));
                all.insert(b.id, b);
            }
            QSet<QString> reviews;
            for (const Review& r : store->reviews()) {
                QVERIFY2(!reviews.contains(r.id), qPrintable(r.id));
                reviews.insert(r.id);
            }
        }
        QVERIFY(all.size() > 100);
        // The owner's store works out the end of the merged visits, including those that came from
        // the client's list.
        const AppStore& store = *demo.stores.front();
        QList<Booking> held;
        for (const Booking& b : std::as_const(all)) {
            // Canceled visits and no-shows are left out, because their time may be given to
            // someone else.
            if (b.status != BookingStatus::canceled && b.status != BookingStatus::noShow)
                held.append(b);
        }
        for (qsizetype i = 0; i < held.size(); ++i) {
            // Starting from i + 1 compares each pair once and keeps a visit from being compared
            // with itself.
            for (qsizetype j = i + 1; j < held.size(); ++j) {
                const Booking& a = held.at(i);
                const Booking& b = held.at(j);
                // Sets are compared, so the one permitted pair is recognised in either order.
                const bool board = QSet<QString>{a.id, b.id} == QSet<QString>{u"b-board-cut"_s, u"b-board-brows"_s};
                // Two visits clash when each starts before the other ends. One that ends at 10:00
                // and one that starts at 10:00 do not.
                const bool clash = a.providerId == b.providerId && a.worker == b.worker && a.startAt < store.endOf(b) &&
                                   b.startAt < store.endOf(a);
                QVERIFY2(board || !clash, qPrintable(a.id + u" and "_s + b.id));
            }
        }
        // The pair is exempt above, so its overlap is checked here; without this line it could
        // vanish from the seed unnoticed.
        QVERIFY(store.bookingById(u"b-board-brows"_s)->startAt < store.endOf(*store.bookingById(u"b-board-cut"_s)));
        // The visit questions stay due.
        QVERIFY(store.asksFinish(*store.bookingById(u"b-finish"_s)));
        QVERIFY(store.bookingById(u"b-arrival"_s)->startAt <= now);
    }

    // A move is refused with the code of its reason. At 00:30 the board's day is all ahead.
    void refusedMovesSayWhy_data()
    {
        QTest::addColumn<QString>("to"); // a time of the day, "cut" for the start of the master's other visit
        // Added to the date of the start, so -1 is the day before. The "cut" row does not use it.
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("code");
        QTest::addRow("onto another visit of the master") << u"cut"_s << 0 << u"slot_busy"_s;
        // 02:30 is later than the 00:30 start, so it is not refused as past; the reason left is
        // that the place is shut.
        QTest::addRow("at night") << u"02:30"_s << 0 << u"outside_working_hours"_s;
        // The start itself lies before the 13:00 break and would do. It is the visit's length that
        // carries it into the break, so the check has to look at the end as well.
        QTest::addRow("running into the break") << u"12:45"_s << 0 << u"outside_working_hours"_s;
        QTest::addRow("running past closing") << u"19:45"_s << 0 << u"outside_working_hours"_s;
        // At 10:00 the place would be open, but 4 March is already over, and the past is the
        // reason given.
        QTest::addRow("on a day gone") << u"10:00"_s << -1 << u"past_time"_s;
    }
    void refusedMovesSayWhy()
    {
        QFETCH(QString, to);
        QFETCH(int, days);
        QFETCH(QString, code);
        const QDateTime now(QDate(2025, 3, 5), QTime(0, 30));
        Demo demo(now);
        QVERIFY(demo.start());
        AppStore& store = demo.signedIn(owner);
        const Booking brows = *store.bookingById(u"b-board-brows"_s);
        const Booking cut = *store.bookingById(u"b-board-cut"_s);
        // For "cut" the target is the start of the master's other visit, taken from the seed, so
        // the row holds wherever that visit is placed. Other rows give a time to read in the form
        // HH:mm.
        const QDateTime target = to == u"cut" ? cut.startAt
                                              : QDateTime(now.date().addDays(days), QTime::fromString(to, u"HH:mm"_s));
        const RescheduleResult moved = testutil::await(store.bookingOps().reschedule(brows.id, target, brows.worker));
        QVERIFY(!moved.ok);
        QCOMPARE(moved.code, std::optional<QString>(code));
        // A refusal must leave the visit where it was, in the store as well.
        QCOMPARE(store.bookingById(brows.id)->startAt, brows.startAt);
    }

    void branchActions()
    {
        Demo demo;
        QVERIFY(demo.start());
        AppStore& store = demo.signedIn(owner);
        const QString east = u"demo-salon-east"_s;
        // An empty optional means success. The flag is read from the store straight after, so the
        // operation has to bring the changed branch back with it.
        QCOMPARE(testutil::await(store.staffOps().hideBranch(east)), std::nullopt);
        QVERIFY(store.salonById(east)->hidden);
        QCOMPARE(testutil::await(store.staffOps().publishBranch(east)), std::nullopt);
        QVERIFY(!store.salonById(east)->hidden);
        QCOMPARE(testutil::await(store.staffOps().restoreBranch(u"demo-salon-south"_s)), std::nullopt);
        QCOMPARE(store.branches().size(), 3);
        // The east branch is open, so there is nothing to restore, and that is a refusal with its
        // own code rather than a silent success.
        QCOMPARE(testutil::await(store.staffOps().restoreBranch(east)),
                 std::optional(CallError::refusal(u"not_closed"_s)));
        // A branch with history cannot go, nor the main salon; a new empty one can.
        QCOMPARE(testutil::await(store.staffOps().deleteBranch(east)),
                 std::optional(CallError::refusal(u"branch_has_history"_s)));
        // The main salon is refused with a code of its own, distinct from that of a branch with
        // history.
        QCOMPARE(testutil::await(store.staffOps().deleteBranch(QString::fromLatin1(DemoServer::salonId))),
                 std::optional(CallError::refusal(u"main_salon"_s)));
        QCOMPARE(testutil::await(store.staffOps().openBranch(u"Запад"_s)), std::nullopt);
        // Opening a branch also makes it the current salon, which is how its new id is learned.
        // The id is kept in a copy because the deletion below removes the salon it came from.
        const QString west = store.ownSalon()->id;
        QCOMPARE(store.ownSalon()->name, u"Запад"_s);
        QCOMPARE(testutil::await(store.staffOps().deleteBranch(west)), std::nullopt);
        QVERIFY(!store.salonById(west));
        QCOMPARE(testutil::await(store.staffOps().hideBranch(u"nowhere"_s)),
                 std::optional(CallError::refusal(u"not_found"_s)));
    }

    // Goes through the API directly and not through the store's operations, so that the test
    // decides who asks and what body is sent.
    void branchActionsAskTheRightAndConfirmation()
    {
        Demo demo;
        QVERIFY(demo.start());
        const QString client = QString::fromLatin1(DemoServer::clientEmail);
        Api api(demo.server.baseUrl());
        testutil::await(api.requestEmailCode(client));
        api.setToken(testutil::await(api.signInWithEmail(client, demo.codes.value(client))).value("token"_L1).toString());
        // Gives the code of the refusal. A call that goes through gives nullopt, which cannot
        // equal an expected code, so an action wrongly allowed fails the comparison.
        const auto refusal = [&](QByteArray method, ApiPath path, QJsonObject body) -> std::optional<QString> {
            try {
                testutil::await(api.v2(method, path, body));
            } catch (const ApiError& e) {
                return e.code;
            }
            return std::nullopt;
        };
        // The client is properly signed in, so the refusal is about the right to act on the branch
        // and not about a missing token.
        QCOMPARE(refusal("POST", ApiPath(u"/branches").id(u"demo-salon-east"_s).lit(u"hide"), {}),
                 std::optional(u"forbidden"_s));
        Api ownerApi(demo.server.baseUrl());
        testutil::await(ownerApi.requestEmailCode(owner));
        ownerApi.setToken(testutil::await(ownerApi.signInWithEmail(owner, demo.codes.value(owner))).value("token"_L1).toString());
        try {
            // The body is empty and carries no confirmation. Reaching the next line means the
            // branch was deleted regardless; the expected way out is the exception, whose code is
            // then compared.
            testutil::await(ownerApi.v2("DELETE", ApiPath(u"/branches").id(u"demo-salon-south"_s), QJsonObject{}));
            QFAIL("deleted without a confirmation");
        } catch (const ApiError& e) {
            QCOMPARE(e.code, std::optional(u"confirm_required"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoSchedule)
#include "test_demo_schedule.moc"
