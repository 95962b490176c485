/*
 * Checks bookings and promo codes end to end, with real client stores talking to an in-process
 * demo server on a hand-driven clock. Each test builds its own Demo, so a decision or booking made
 * in one can't reach another. Within a test, the stores share one server and one clock, which lets
 * an owner act on what a client sees. signedIn() must come first, since its first call starts the
 * server, and refusals are compared as short strings through failureOf().
 */
#include "tools/demo_server.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_bookings.h"
#include "core/prefs.h"
#include "support/fake_secure_store.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The demo with one signed-in store per seeded account.
struct Demo {
    // Member order matters: the server's time callback reads clock and the stores keep a pointer
    // to it, so clock is declared first and destroyed last, while the stores go before the server.
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    DemoServer server{[this] { return clock.now(); }};
    QHash<QString, QString> codes;
    std::vector<std::unique_ptr<AppStore>> stores;

    // Runs while the server and clock still exist, giving each store up to 3 seconds to finish its
    // calls before the members are torn down.
    ~Demo()
    {
        for (const auto& s : stores)
            (void)QTest::qWaitFor([&] { return s->isIdle(); }, 3000);
    }

    // Signs in through the email code flow and returns the store, or null if the server doesn't
    // start or the sign-in fails. The pointer stays owned by Demo and stays valid when later calls
    // grow the vector, since that moves only the unique_ptrs.
    AppStore* signedIn(const char* email)
    {
        if (stores.empty()) {
            // The sink stands in for the mailbox: it files each code under its address. It is set
            // once, before the server starts, so no code is missed.
            server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
            if (!server.start())
                return nullptr;
        }
        AppStoreDeps deps;
        deps.prefs = std::make_unique<MemoryPrefs>();
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        stores.push_back(testutil::await(AppStore::load(std::move(deps))));
        AppStore& s = *stores.back();
        // The same string keys the request and the lookup in codes. The request is awaited first,
        // because the code is filed while it is handled; an address with no code would give an
        // empty string.
        const QString address = QString::fromLatin1(email);
        (void)testutil::await(s.accountOps().requestEmailCode(address));
        (void)testutil::await(s.accountOps().signInWithEmail(address, codes.value(address)));
        // Awaited so that the caller can read bookings straight away.
        testutil::await(s.sync());
        return s.signedIn() ? &s : nullptr;
    }
};

// Gives "-" for success, the server's code for a refusal, "?" for a refusal without a code, and
// "offline" for a call that failed without being refused.
QString failureOf(const std::optional<CallError>& e)
{
    return !e ? u"-"_s : e->refused ? e->code.value_or(u"?"_s) : u"offline"_s;
}

} // namespace

class TestDemoBookings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The client has visits on both sides of now, one of them elsewhere, and a request with a promo.
    void clientVisitsAreSeeded()
    {
        Demo demo;
        AppStore* client = demo.signedIn(DemoServer::clientEmail);
        QVERIFY(client);
        const QDateTime now = demo.clock.now();
        int upcoming = 0;
        int past = 0;
        QSet<QString> places;
        // A visit starting exactly now counts as past.
        for (const Booking& b : client->myBookings()) {
            (b.startAt > now ? upcoming : past) += 1;
            places.insert(b.providerId);
        }
        QVERIFY(upcoming >= 3);
        QVERIFY(past >= 3);
        QVERIFY(places.size() >= 2);
        // The seeded figures fit together: a discount of 350 leaves 3150, so the full price is
        // 3500.
        const std::optional<Booking> promo = client->bookingById(u"b-promo"_s);
        QVERIFY(promo && promo->promo);
        QCOMPARE(promo->promo->value("discount"_L1).toInt(), 350);
        QCOMPARE(promo->promo->value("finalPrice"_L1).toInt(), 3150);
        QCOMPARE(promo->promo->value("status"_L1).toString(), u"pending"_s);
    }

    // Only the place decides, once; the price follows an applied code.
    void promoDecision()
    {
        Demo demo;
        AppStore* owner = demo.signedIn(DemoServer::ownerEmail);
        AppStore* client = demo.signedIn(DemoServer::clientEmail);
        QVERIFY(owner && client);
        // The refused calls come first and must leave the promo pending, or the owner's later
        // confirmation would itself be refused. Each has its own cause: wrong account, unknown
        // booking, booking without a promo.
        QCOMPARE(failureOf(testutil::await(client->bookingOps().decidePromo(u"b-promo"_s, true))), u"forbidden"_s);
        QCOMPARE(failureOf(testutil::await(owner->bookingOps().decidePromo(u"nope"_s, true))), u"not_found"_s);
        QCOMPARE(failureOf(testutil::await(owner->bookingOps().decidePromo(u"b-week"_s, true))), u"no_promo"_s);
        QCOMPARE(failureOf(testutil::await(owner->bookingOps().decidePromo(u"b-promo"_s, true))), u"-"_s);
        const std::optional<Booking> applied = owner->bookingById(u"b-promo"_s);
        QCOMPARE(applied->promo->value("status"_L1).toString(), u"confirmed"_s);
        QCOMPARE(owner->priceOf(*applied), 3150);
        // Asks for the opposite answer, so a decided promo can't be reversed either.
        QCOMPARE(failureOf(testutil::await(owner->bookingOps().decidePromo(u"b-promo"_s, false))), u"promo_decided"_s);
    }

    // A booking made with a code keeps what the code's quote gave, so the promo card has it to
    // show; a code the service does not know refuses the booking.
    void promoBookingKeepsItsQuote_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("known");
        QTest::addRow("known") << u"DEMO10"_s << true;
        QTest::addRow("unknown") << u"NOPE"_s << false;
    }
    void promoBookingKeepsItsQuote()
    {
        QFETCH(QString, code);
        QFETCH(bool, known);
        Demo demo;
        AppStore* client = demo.signedIn(DemoServer::clientEmail);
        QVERIFY(client);
        const Salon salon = *client->salonById(QString::fromLatin1(DemoServer::salonId));
        const auto color = std::find_if(salon.services.begin(), salon.services.end(),
                                        [](const Service& s) { return s.id == u"s-color"; });
        QVERIFY(color != salon.services.end());
        const auto days = testutil::await(client->bookingOps().loadSlots(salon, {*color}, std::nullopt, false));
        QVERIFY(days);
        // Keeps the first available slot in day order; once free is set, later slots no longer
        // replace it.
        std::optional<Slot> free;
        for (const SlotsDay& day : *days) {
            for (const Slot& s : day.slots) {
                if (!free && s.available)
                    free = s;
            }
        }
        QVERIFY(free);
        BookingOrder order;
        order.services = {*color};
        order.clientName = client->account()->name;
        order.clientPhone = client->account()->phone;
        order.promoCode = code;
        order.salonId = salon.id;
        order.salonName = salon.name;
        order.start = free->startAt;
        // first() needs a non-empty list, so this relies on an available slot naming at least one
        // worker.
        order.worker = free->workers.first();
        const BookResult booked = testutil::await(client->bookingOps().book(order));
        // The unknown code must stop the whole booking, not just drop the discount; the checks
        // below apply only to a booking that was made.
        if (!known) {
            QCOMPARE(booked.result, SubmitResult::rejected);
            QCOMPARE(booked.code, std::optional<QString>(u"promo_not_found"_s));
            return;
        }
        QCOMPARE(booked.result, SubmitResult::confirmed);
        // Asks for the quote separately at the same price, so the expected discount comes from the
        // service and isn't written into the test.
        const PromoQuote quote = testutil::await(client->bookingOps().quotePromo(code, salon.id, color->price));
        QVERIFY(!quote.error);
        const QList<Booking> mine = client->myBookings();
        // The start time alone could match another visit, so the promo is required too. Searching
        // the local list keeps both iterators in one container.
        const auto made = std::find_if(mine.begin(), mine.end(),
                                       [&](const Booking& b) { return b.startAt == free->startAt && b.promo; });
        QVERIFY(made != mine.end());
        QCOMPARE(made->promo->value("code"_L1).toString(), code);
        QCOMPARE(made->promo->value("discount"_L1).toDouble(), quote.discount);
        QCOMPARE(made->promo->value("finalPrice"_L1).toDouble(), double(color->price) - quote.discount);
        // Booking with a code only proposes the discount; it stays pending until the place
        // decides, as promoDecision() shows.
        QCOMPARE(made->promo->value("status"_L1).toString(), u"pending"_s);
    }
};

// Runs on a core application without widgets, so no display is needed, yet the event loop that the
// awaits depend on is available.
QTEST_GUILESS_MAIN(TestDemoBookings)
#include "test_demo_bookings.moc"
