/*
 * Runs the demo server inside the test process and checks it over HTTP, from the real store, from
 * the bare Api and with hand-made requests. A Demo ties together a hand-driven clock, the server
 * and the sign-in codes the server hands out, so a test starts the server, reads a code from the
 * table and signs in without mail. Stores opened from a Demo talk to its server and share its
 * clock; what one store changes reaches another when that one syncs. Tests build their own Demo,
 * so bookings, sessions and messages do not leak from one to the next. Table-driven tests take
 * their rows from the matching _data slot.
 */
#include "tools/demo_server.h"

#include "core/api.h"
#include "core/app_store.h"
#include "core/industry.h"
#include "core/ops_account.h"
#include "core/ops_bookings.h"
#include "core/ops_chats.h"
#include "core/prefs.h"
#include "core/state_reader.h"
#include "core/values.h"
#include "support/fake_secure_store.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// A Wednesday; the seed lays its visits out around this day.
const QDateTime startTime(QDate(2025, 3, 5), QTime(9, 0));

// The server's time callback reads clock through this, so clock is declared first: it is built
// before the server and destroyed after it. The callbacks hold this Demo's address, so a Demo has
// to stay where it was built.
struct Demo {
    ManualClock clock{startTime};
    DemoServer server{[this] { return clock.now(); }};
    QHash<QString, QString> codes;

    bool start()
    {
        // Set before start(), so no code can be issued without being recorded. insert() replaces
        // the earlier entry, so codes holds the latest code of an address.
        server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
        return server.start();
    }

    // Work in flight would never resume once the store is gone: let it end first.
    struct IdleDelete {
        // The wait runs the event loop, which lets pending replies arrive. Its result is ignored:
        // a store still busy after 3 seconds is deleted anyway, so a stuck request cannot hang the
        // test run.
        void operator()(AppStore* s) const
        {
            (void)QTest::qWaitFor([s] { return s->isIdle(); }, 3000);
            delete s;
        }
    };
    using Store = std::unique_ptr<AppStore, IdleDelete>;

    // Opens a new signed-out store with its own in-memory preferences and secrets, so two stores
    // in one test act like two devices. Call it after start(). The store must be gone before the
    // Demo, which holds if it is declared after the Demo in the same scope.
    Store store()
    {
        AppStoreDeps deps;
        deps.prefs = std::make_unique<MemoryPrefs>();
        deps.secure = std::make_unique<FakeSecureStore>();
        // A borrowed pointer to the server's own time source: store and server agree on what
        // "today" is, and the Demo must outlive the store.
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        // release() moves ownership from the loader's pointer to one that deletes through
        // IdleDelete.
        return Store(testutil::await(AppStore::load(std::move(deps))).release());
    }

    // Signs the store in with the address's code and lets the first pass finish.
    bool signIn(AppStore& store, const QString& email)
    {
        // By the time the reply is here the sink has stored the code, so the lookup below finds
        // it. The address must be spelled as the server reports it to the sink, otherwise the
        // lookup gives an empty code.
        const EmailCodeResult sent = testutil::await(store.accountOps().requestEmailCode(email));
        if (sent.error)
            return false;
        const EmailSignInResult in = testutil::await(store.accountOps().signInWithEmail(email, codes.value(email)));
        testutil::await(store.sync());
        // A ticket means the code was right but the address has no account yet, so it counts as a
        // failure here; registering is a separate step. The sync above has run in either case.
        return !in.error && !in.ticket && store.signedIn();
    }

    // Gets a session token through the bare Api, with no store involved, for tests that build
    // their own requests. It asks for a fresh code on each call because a code works once. The
    // result is empty when the reply has no token, which callers can check for.
    QString tokenFor(const QString& email)
    {
        Api api(server.baseUrl());
        testutil::await(api.requestEmailCode(email));
        const QJsonObject reply = testutil::await(api.signInWithEmail(email, codes.value(email)));
        return reply.value("token"_L1).toString();
    }
};

// Keeps the bookings that start on the given calendar day, in their original order. The date is
// taken from startAt as it stands, with no time zone conversion here.
QList<Booking> on(const QList<Booking>& list, const QDate& day)
{
    QList<Booking> out;
    for (const Booking& b : list) {
        if (b.startAt.date() == day)
            out.append(b);
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which is called first to fill its table. A failed check returns from the slot at once, so
// cleanup has to rest on destructors.
class TestDemoServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Reads the seed two ways: first the server's state object straight through readState, which
    // shows shape errors without the network, then over HTTP through a signed-in store.
    void seededStateReads()
    {
        Demo demo;
        QVERIFY(demo.start());

        // The public part and the owner's part both read without a shape error.
        const StateRead open = readState(demo.server.stateFor(std::nullopt), Industries(), startTime);
        QVERIFY(!open.failed);
        // Signed out, the bookings may be missing or an empty list, but no visit may show.
        QVERIFY(!open.bookings || open.bookings->isEmpty());
        const QString token = demo.tokenFor(QString::fromLatin1(DemoServer::ownerEmail));
        QVERIFY(!token.isEmpty());
        // The token came over HTTP, yet stateFor accepts it directly: both ways in share the same
        // sessions.
        const StateRead owned = readState(demo.server.stateFor(token), Industries(), startTime);
        QVERIFY(!owned.failed);

        // Through the real store, as the owner.
        auto store = demo.store();
        QVERIFY(demo.signIn(*store, QString::fromLatin1(DemoServer::ownerEmail)));
        QVERIFY(store->online());
        QVERIFY(store->workMode());
        const auto salon = store->ownSalon();
        QVERIFY(salon);
        QCOMPARE(salon->id, QString::fromLatin1(DemoServer::salonId));
        QCOMPARE(salon->city, u"Бишкек"_s);
        QCOMPARE(salon->services.size(), 6);
        QVERIFY(salon->schedule.value(u"mon"_s).has_value());
        QVERIFY(store->salons().size() >= 3);
        // Counts masters only. Staff with another role add 0, so the number can be lower than the
        // size of the staff list.
        int masters = 0;
        for (const Worker& w : store->staffOf(*salon))
            masters += w.salonRole == SalonRole::master ? 1 : 0;
        QCOMPARE(masters, 3);
        // At least the base seed's visits; the features' seeds add theirs (each tested on its own).
        QVERIFY(on(store->salonBookings(), startTime.date()).size() >= 4);
        // The seed is laid out around the clock's date, so with a start on 5 March this looks at 6
        // March.
        QVERIFY(on(store->salonBookings(), startTime.date().addDays(1)).size() >= 3);
        QVERIFY(store->chats().value(salon->id).size() >= 4);
        QVERIFY(store->reviews().size() >= 2);
    }

    // The catalogue for the explore list and its map, as a signed-out client reads it.
    void catalogueWorthExploring()
    {
        Demo demo;
        QVERIFY(demo.start());
        auto store = demo.store();
        // No sign-in comes before this sync, so what follows is what a visitor without an account
        // gets.
        testutil::await(store->sync());
        QVERIFY(store->online());

        QVERIFY(store->cities().size() >= 4);
        QVERIFY(store->cities().contains(u"Ош"_s));
        QList<QString> industries;
        for (const Industry& i : store->availableIndustries(std::nullopt))
            industries.append(i.id);
        QVERIFY(industries.contains(u"beauty"_s));
        QVERIFY(industries.contains(u"dental"_s));
        QVERIFY(store->catalogSalons().size() >= 10);

        // A network with open branches in two cities and a closed one outside the catalogue.
        const std::optional<Salon> center = store->salonById(u"demo-denta-center"_s);
        QVERIFY(center && center->networkId);
        // Gathers the other open branches of the center's network. The comparison below is exact,
        // so it checks their order too, and a closed branch slipping into openSalons() would make
        // it fail.
        QStringList open;
        for (const Salon& s : store->openSalons()) {
            if (s.networkId == center->networkId && s.id != center->id)
                open.append(s.id);
        }
        QCOMPARE(open, (QStringList{u"demo-denta-south"_s, u"demo-denta-osh"_s}));
        const std::optional<Salon> closed = store->salonById(u"demo-denta-old"_s);
        // A closed branch can still be found by id and keeps its network; it is missing from the
        // catalogue only.
        QVERIFY(closed && closed->closedAt && closed->networkId == center->networkId);
        QVERIFY(!store->catalogSalons().contains(*closed));

        // Places with and without services, a solo master, an hourly rental, a place without a
        // phone, generated photos and reviews.
        const std::optional<Salon> fresh = store->salonById(u"demo-new-studio"_s);
        // The empty case: no services, photos or reviews, and the place still has to be read and
        // found like the rest.
        QVERIFY(fresh && fresh->services.isEmpty() && fresh->photos.isEmpty());
        QVERIFY(store->reviewsOf(*fresh).isEmpty());
        const std::optional<Salon> solo = store->salonById(u"demo-brows-osh"_s);
        QVERIFY(solo && solo->isSolo() && !store->staffOf(*solo).isEmpty());
        // Compares digits, not the raw text, so the way an absent phone is written does not
        // matter.
        QVERIFY(digitsOf(store->salonById(u"demo-smile-karakol"_s)->phone).isEmpty());
        const std::optional<Salon> spa = store->salonById(u"demo-spa-karakol"_s);
        QVERIFY(spa);
        const auto sauna = std::find_if(spa->services.begin(), spa->services.end(),
                                        [](const Service& s) { return s.hourly; });
        QVERIFY(sauna != spa->services.end());
        QCOMPARE(sauna->minMinutes, 60);
        QCOMPARE(sauna->maxMinutes, std::optional<int>(240));
        QVERIFY(!spa->photos.isEmpty());
        QVERIFY(spa->logo);
        // The photo is a data URL. section(',', 1) keeps what follows the first comma, so
        // "data:image/png;base64,iVBO" gives "iVBO", which decodes to bytes starting with the PNG
        // signature. Base64 has no comma of its own, so nothing is cut off.
        const QByteArray png = QByteArray::fromBase64(spa->photos.first().section(u',', 1).toLatin1());
        QVERIFY(spa->photos.first().startsWith(u"data:image/png;base64,"_s));
        QVERIFY(png.startsWith("\x89PNG"));
        QVERIFY(store->ratingOf(*spa) >= 4.5);
        QVERIFY(!store->photosOf(*spa).isEmpty());
        QCOMPARE(store->salonById(u"demo-denta-center"_s)->industry->id, u"dental"_s);

        // The rental books like any service.
        const auto days = testutil::await(store->bookingOps().loadSlots(*spa, {*sauna}, 90, false));
        QVERIFY(days);
        // Some days may be full or closed; one day with a slot is enough.
        const bool anyFree = std::any_of(days->begin(), days->end(), [](const SlotsDay& d) { return !d.slots.isEmpty(); });
        QVERIFY(anyFree);

        // The seeded salon is as it was.
        const std::optional<Salon> seeded = store->salonById(QString::fromLatin1(DemoServer::salonId));
        QVERIFY(seeded);
        QCOMPARE(seeded->services.size(), 6);
        // The added network must not have taken in the base salon.
        QVERIFY(seeded->networkId != center->networkId);
    }

    // Follows the code and ticket rules in order: a wrong code, the right one, the same one again,
    // then two addresses without an account. The order matters, since the right code is spent on
    // the way.
    void signInByCode()
    {
        Demo demo;
        QVERIFY(demo.start());
        auto store = demo.store();

        // The code goes to the console only; the reply carries no trace of it.
        Api api(demo.server.baseUrl());
        const QJsonObject reply = testutil::await(api.requestEmailCode(u"client@ulvo.demo"_s));
        const QString first = demo.codes.value(u"client@ulvo.demo"_s);
        // The length check also guards the next line: every string contains the empty string, so a
        // code that was never recorded would make that check fail for a misleading reason.
        QCOMPARE(first.size(), 6);
        QVERIFY(!testutil::text(reply).contains(first));

        // Spaces and capitals in the address are dropped on the way: the code turns up below under
        // the plain lower-case form, and signing in with that form works.
        const EmailCodeResult sent = testutil::await(store->accountOps().requestEmailCode(u"  Client@ULVO.demo "_s));
        QVERIFY(!sent.error);
        QVERIFY(!sent.debugCode);
        // Read again because the second request has replaced the entry; the code in first is the
        // older one.
        const QString code = demo.codes.value(u"client@ulvo.demo"_s);
        // Must differ from the real code, which might happen to be 111111; then 222222 is used.
        // Both have the usual six digits, so it is the value that gets refused and not the length.
        const QString wrong = code == u"111111"_s ? u"222222"_s : u"111111"_s;
        // One wrong try must not use up the code: the same code is accepted right after this.
        EmailSignInResult in = testutil::await(store->accountOps().signInWithEmail(u"client@ulvo.demo"_s, wrong));
        QCOMPARE(in.error, std::optional<QString>(u"invalid_code"_s));
        QVERIFY(!store->signedIn());

        in = testutil::await(store->accountOps().signInWithEmail(u"client@ulvo.demo"_s, code));
        QVERIFY(!in.error);
        QVERIFY(store->signedIn());
        QCOMPARE(digitsOf(store->account()->phone), digitsOf(QString::fromLatin1(DemoServer::clientPhone)));
        // A client account has no role; roles belong to salon staff.
        QVERIFY(!store->account()->role);
        testutil::await(store->sync());
        QVERIFY(!store->myBookings().isEmpty());
        // A code is good once.
        in = testutil::await(store->accountOps().signInWithEmail(u"client@ulvo.demo"_s, code));
        QCOMPARE(in.error, std::optional<QString>(u"invalid_code"_s));

        // A new address registers; the owner's phone makes it the owner, a new phone a client.
        auto second = demo.store();
        // A separate store, because the first one is still signed in as the client.
        testutil::await(second->accountOps().requestEmailCode(u"new@mail.kg"_s));
        in = testutil::await(second->accountOps().signInWithEmail(u"new@mail.kg"_s, demo.codes.value(u"new@mail.kg"_s)));
        // A right code for an unknown address gives a ticket instead of a session. The check also
        // covers the *in.ticket below.
        QVERIFY(in.ticket);
        QCOMPARE(testutil::await(second->accountOps().registerAccount(*in.ticket, u"Алия"_s, u"+996555000001"_s)), std::nullopt);
        // registerAccount was given no role. The server finds the salon and the director's role by
        // the phone number.
        QCOMPARE(second->account()->role, std::optional<SalonRole>(SalonRole::director));
        QCOMPARE(second->account()->salonId, std::optional<QString>(QString::fromLatin1(DemoServer::salonId)));

        auto third = demo.store();
        testutil::await(third->accountOps().requestEmailCode(u"guest@mail.kg"_s));
        in = testutil::await(third->accountOps().signInWithEmail(u"guest@mail.kg"_s, demo.codes.value(u"guest@mail.kg"_s)));
        QVERIFY(in.ticket);
        QCOMPARE(testutil::await(third->accountOps().registerAccount(*in.ticket, u"Гость"_s, u"0700 12 34 56"_s)), std::nullopt);
        QVERIFY(!third->account()->role);
        // A local number is stored in international form: the leading 0 gives way to 996, so 0700
        // 12 34 56 becomes 996700123456.
        QCOMPARE(digitsOf(third->account()->phone), u"996700123456"_s);
        // A used ticket is gone.
        QCOMPARE(testutil::await(third->accountOps().registerAccount(*in.ticket, u"Гость"_s, u"0700 12 34 57"_s)),
                 std::optional<QString>(u"invalid_token"_s));
    }

    // Takes one visit through its life with two stores on one server, the client's and the
    // owner's. Neither store is told of the other's changes directly, so a sync comes before each
    // check on the other side.
    void bookingShowsAtNextSync()
    {
        Demo demo;
        QVERIFY(demo.start());
        auto client = demo.store();
        auto owner = demo.store();
        QVERIFY(demo.signIn(*client, QString::fromLatin1(DemoServer::clientEmail)));
        QVERIFY(demo.signIn(*owner, QString::fromLatin1(DemoServer::ownerEmail)));

        // Copied out of the store, so the salon and the brows iterator into its services stay
        // valid while later syncs replace the store's data.
        const Salon salon = *client->salonById(QString::fromLatin1(DemoServer::salonId));
        const auto brows = std::find_if(salon.services.begin(), salon.services.end(),
                                        [](const Service& s) { return s.id == u"s-brows"; });
        QVERIFY(brows != salon.services.end());
        const auto days = testutil::await(client->bookingOps().loadSlots(salon, {*brows}, std::nullopt, false));
        QVERIFY(days);
        std::optional<Slot> free;
        for (const SlotsDay& day : *days) {
            for (const Slot& s : day.slots) {
                // Takes the first free slot of 6 March. The loops run to the end, but once free is
                // set the !free test keeps later slots out. A slot of the next day cannot have
                // passed, whatever hour the clock shows.
                if (!free && s.available && s.startAt.date() == startTime.date().addDays(1))
                    free = s;
            }
        }
        QVERIFY(free);
        // Needed before workers.first() below, which must not be called on an empty list.
        QVERIFY(!free->workers.isEmpty());

        BookingOrder order;
        order.services = {*brows};
        order.clientName = client->account()->name;
        order.clientPhone = client->account()->phone;
        order.salonId = salon.id;
        order.salonName = salon.name;
        order.start = free->startAt;
        order.worker = free->workers.first();
        const BookResult booked = testutil::await(client->bookingOps().book(order));
        // confirmed says that the server took the order, not that the salon agreed to it: the
        // visit itself is still pendingApproval below.
        QCOMPARE(booked.result, SubmitResult::confirmed);
        const QList<Booking> myList = client->myBookings();
        // Looked up by start time, since the test does not yet know the id the visit was given.
        const auto mine = std::find_if(myList.begin(), myList.end(),
                                       [&](const Booking& b) { return b.startAt == free->startAt; });
        QVERIFY(mine != myList.end());
        QCOMPARE(mine->status, BookingStatus::pendingApproval);
        // The id is the same in both stores, so it finds this visit on the owner's side as well.
        const QString id = mine->id;

        // The same master at the same time is taken now.
        const BookResult again = testutil::await(client->bookingOps().book(order));
        // A request still waiting for approval already holds the time, so the very same order is
        // refused.
        QCOMPARE(again.result, SubmitResult::rejected);
        QCOMPARE(again.code, std::optional<QString>(u"slot_busy"_s));

        // The owner sees the request, confirms it, and the client hears of it.
        testutil::await(owner->sync());
        QCOMPARE(owner->bookingById(id)->status, BookingStatus::pendingApproval);
        testutil::await(owner->bookingOps().setStatus(id, BookingStatus::booked));
        // The new status and the notice about it both come with this sync; until then the client's
        // store shows the old status.
        testutil::await(client->sync());
        QCOMPARE(client->bookingById(id)->status, BookingStatus::booked);
        const QList<ClientNotice> notices = client->clientNotices();
        QVERIFY(std::any_of(notices.begin(), notices.end(),
                            [](const ClientNotice& n) { return n.kind == u"booked"; }));

        // A message of the client reaches the owner's chat.
        testutil::await(client->chatOps().sendMessage(salon, u"Буду вовремя"_s));
        testutil::await(owner->sync());
        const QList<ChatMessage> chat = owner->chats().value(salon.id);
        QVERIFY(!chat.isEmpty());
        // Messages run from oldest to newest, so the one just sent comes last, after the seeded
        // ones.
        QCOMPARE(chat.last().text, u"Буду вовремя"_s);
        QVERIFY(chat.last().fromClient);
    }

    // A booking or a message sent again under the same Idempotency-Key is made once: the repeat
    // gets the first answer. Without the key (or with another) it is a new request.
    void madeOncePerIdempotencyKey_data()
    {
        QTest::addColumn<bool>("booking");
        QTest::addColumn<QString>("secondKey"); // empty: sent without a key
        QTest::addColumn<int>("made");          // how many the state holds afterwards
        QTest::addColumn<bool>("secondOk");
        // The first send uses offline-1 for a booking and local-1 for a message, so these keys
        // make the second send a repeat.
        QTest::addRow("booking, same key") << true << u"offline-1"_s << 1 << true;
        QTest::addRow("booking, no key") << true << QString() << 1 << false; // the time is taken
        QTest::addRow("message, same key") << false << u"local-1"_s << 1 << true;
        // Nothing about a message can clash the way a booked time does, so with a new key or none
        // the same text is simply stored twice.
        QTest::addRow("message, another key") << false << u"local-2"_s << 2 << true;
        QTest::addRow("message, no key") << false << QString() << 2 << true;
    }
    void madeOncePerIdempotencyKey()
    {
        QFETCH(bool, booking);
        QFETCH(QString, secondKey);
        QFETCH(int, made);
        QFETCH(bool, secondOk);
        Demo demo;
        QVERIFY(demo.start());
        Api api(demo.server.baseUrl());
        api.setToken(demo.tokenFor(QString::fromLatin1(DemoServer::clientEmail)));
        const QString salon = QString::fromLatin1(DemoServer::salonId);
        // Must stay equal to the keys in the "same key" rows, or those rows no longer test a
        // repeat.
        const QString firstKey = booking ? u"offline-1"_s : u"local-1"_s;
        // 15:00 local time on 6 March, sent as UTC. The count at the end relies on no seeded visit
        // that this client sees starting at that minute.
        const QString startAt = toUtcIso(QDateTime(startTime.date().addDays(1), QTime(15, 0)));
        // One body serves both sends, so the key is the only thing that can tell them apart. The
        // null worker leaves the choice of master open.
        const QJsonObject body = booking
            ? QJsonObject{{u"providerId"_s, salon}, {u"serviceIds"_s, QJsonArray{u"s-brows"_s}},
                          {u"clientName"_s, u"Айгуль"_s}, {u"clientPhone"_s, QString::fromLatin1(DemoServer::clientPhone)},
                          {u"startAt"_s, startAt}, {u"worker"_s, QJsonValue::Null}, {u"status"_s, u"pendingApproval"_s}}
            : QJsonObject{{u"senderRole"_s, u"client"_s}, {u"text"_s, u"Один раз"_s}};
        // Turns an answer into true and a refusal, which the Api throws, into false. Any other
        // exception ends up as false too.
        const auto send = [&](const std::optional<QString>& key) -> bool {
            try {
                if (booking)
                    testutil::await(api.createBooking(body, key));
                else
                    testutil::await(api.sendMessage(salon, body, key));
                return true;
            } catch (...) {
                return false;
            }
        };
        QVERIFY(send(firstKey));
        // The table writes "no key" as an empty string, but the Api expects nullopt; an empty key
        // is never sent.
        QCOMPARE(send(secondKey.isEmpty() ? std::nullopt : std::optional<QString>(secondKey)), secondOk);
        // Read afresh from the server, so the count shows what the server holds and not what a
        // client remembers.
        const QJsonObject state = testutil::await(api.state());
        int count = 0;
        if (booking) {
            // The first 16 characters reach to the minute, as in 2025-03-06T09:00, so seconds and
            // their fraction do not matter. Each match adds true, that is 1.
            for (const QJsonValue& b : state.value("bookings"_L1).toArray())
                count += b.toObject().value("startAt"_L1).toString().startsWith(startAt.left(16));
        } else {
            for (const QJsonValue& m : state.value("chats"_L1).toObject().value(salon).toArray())
                count += m.toObject().value("text"_L1).toString() == u"Один раз";
        }
        QCOMPARE(count, made);
    }

    // In who, "owner" and "client" pick the account, and an empty value sends no authorization
    // header. Rows are built so that the named fault is the one reached: the broken JSON, for one,
    // comes from a signed-in client, or the answer would be 401.
    void refusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        QTest::newRow("not JSON") << QByteArray("client") << QByteArray("POST") << QByteArray("/bookings")
                                  << QByteArray("{not json") << 400 << u"bad_json"_s;
        QTest::newRow("unknown route") << QByteArray() << QByteArray("GET") << QByteArray("/nowhere") << QByteArray()
                                       << 404 << u"not_found"_s;
        QTest::newRow("no session") << QByteArray() << QByteArray("POST") << QByteArray("/bookings")
                                    << QByteArray("{}") << 401 << u"unauthorized"_s;
        // A number where text is expected must be answered like a bad address, with no code sent.
        QTest::newRow("text of the wrong kind") << QByteArray() << QByteArray("POST") << QByteArray("/auth/email/request")
                                                << QByteArray(R"({"email":5})") << 400 << u"invalid_email"_s;
        QTest::newRow("another client's visit")
            << QByteArray("client") << QByteArray("PATCH") << QByteArray("/bookings/b-today-3")
            << QByteArray(R"({"status":"canceled"})") << 403 << u"forbidden"_s;
        // The same visit as in the row above, but the owner may change it, so the request gets as
        // far as the status check.
        QTest::newRow("unknown status") << QByteArray("owner") << QByteArray("PATCH") << QByteArray("/bookings/b-today-3")
                                        << QByteArray(R"({"status":"gone"})") << 400 << u"invalid_status"_s;
        // 1 March lies before the clock's 5 March. The server judges by the Demo's clock and not
        // by the real date.
        QTest::newRow("time in the past")
            << QByteArray("client") << QByteArray("POST") << QByteArray("/bookings")
            << QByteArray(R"({"providerId":"demo-salon","serviceIds":["s-brows"],"startAt":"2025-03-01T05:00:00.000Z"})")
            << 409 << u"past_time"_s;
        // Still ahead of the clock, so past_time does not apply. 20:00 UTC is 02:00 the next night
        // in Bishkek, at UTC+6.
        QTest::newRow("time outside the hours")
            << QByteArray("client") << QByteArray("POST") << QByteArray("/bookings")
            << QByteArray(R"({"providerId":"demo-salon","serviceIds":["s-brows"],"startAt":"2025-03-06T20:00:00.000Z"})")
            << 409 << u"outside_working_hours"_s;
        // 06:00 UTC is noon in Bishkek, so the hour is no obstacle. The refusal comes from the
        // client's phone being the owner's own. The two raw strings join into one JSON text around
        // that number.
        QTest::newRow("owner books himself")
            << QByteArray("owner") << QByteArray("POST") << QByteArray("/bookings")
            << QByteArray(R"({"providerId":"demo-salon","serviceIds":["s-brows"],"startAt":"2025-03-06T06:00:00.000Z",)"
                          R"("clientName":"Алия","clientPhone":")" + QByteArray(DemoServer::ownerPhone) + R"(","status":"booked"})")
            << 409 << u"own_place"_s;
        QTest::newRow("client edits the salon") << QByteArray("client") << QByteArray("PATCH")
                                                << QByteArray("/salons/demo-salon") << QByteArray(R"({"name":"X"})")
                                                << 403 << u"forbidden"_s;
        QTest::newRow("report without a session") << QByteArray() << QByteArray("POST") << QByteArray("/v2/reports")
                                                  << QByteArray("{}") << 401 << u"unauthorized"_s;
        QTest::newRow("report of an unknown kind")
            << QByteArray("client") << QByteArray("POST") << QByteArray("/v2/reports")
            << QByteArray(R"({"targetType":"planet","targetId":"x","reason":"spam"})") << 400 << u"invalid_target"_s;
        // A reason of spaces alone counts as none.
        QTest::newRow("report without a reason")
            << QByteArray("client") << QByteArray("POST") << QByteArray("/v2/reports")
            << QByteArray(R"({"targetType":"provider","targetId":"demo-salon","reason":"  "})") << 400
            << u"invalid_reason"_s;
        QTest::newRow("block of nothing") << QByteArray("client") << QByteArray("POST") << QByteArray("/v2/blocks")
                                          << QByteArray(R"({"targetType":"review","targetId":""})") << 400
                                          << u"invalid_target"_s;
    }

    void refusesBadInput()
    {
        QFETCH(QByteArray, who);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);

        Demo demo;
        QVERIFY(demo.start());
        // A plain network manager instead of the Api, because the test needs the exact status and
        // must be able to send bodies the Api would not build.
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(demo.server.baseUrl() + QString::fromLatin1(path)));
        request.setRawHeader("content-type", "application/json");
        if (!who.isEmpty()) {
            // Any value but "owner" means the client, so a misspelt name in a row would quietly
            // sign in as the client.
            const char* email = who == "owner" ? DemoServer::ownerEmail : DemoServer::clientEmail;
            request.setRawHeader("authorization", "Bearer " + demo.tokenFor(QString::fromLatin1(email)).toUtf8());
        }
        // Sends the method name as given, which PATCH needs: the manager has no function of its
        // own for it.
        QNetworkReply* reply = net.sendCustomRequest(request, method, body);
        // Set up before control returns to the event loop, so the finished signal cannot slip past
        // it.
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // A body that is not a JSON object gives an empty string here, which matches no row.
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value("error"_L1).toString(), code);
        reply->deleteLater();
    }

    // The report and block menu's calls go through; a second block of the same party is no error.
    void reportsAndBlocksAreTaken()
    {
        Demo demo;
        QVERIFY(demo.start());
        auto store = demo.store();
        QVERIFY(demo.signIn(*store, QString::fromLatin1(DemoServer::clientEmail)));
        const QString place = QString::fromLatin1(DemoServer::salonId);
        // These calls return an error if there was one, so the negation means success. The spaces
        // around the reason must not get it refused.
        QVERIFY(!testutil::await(store->sendReport(SafetyTarget{u"provider"_s, place}, place, u" Грубят "_s)));
        // A service is named by its own id, with the salon passed next to it as the place it
        // belongs to.
        QVERIFY(!testutil::await(store->sendReport(SafetyTarget{u"service"_s, u"s-brows"_s}, place, u"Не то"_s)));
        for (int i = 0; i < 2; ++i)
            QVERIFY(!testutil::await(store->sendBlock(SafetyTarget{u"provider"_s, place}, place)));
        QVERIFY(store->signedIn());
    }

    void mapTilesAndRoutes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("kind"); // "tile", "route" or ""
        QTest::addRow("a tile") << QByteArray("/tiles/16/47893/24025.png") << 200 << QByteArray("tile");
        QTest::addRow("the whole world") << QByteArray("/tiles/0/0/0.png") << 200 << QByteArray("tile");
        // Level z has 2^z rows and columns counted from 0, so level 2 ends at row 3 and row 4 does
        // not exist.
        QTest::addRow("a row outside the world") << QByteArray("/tiles/2/1/4.png") << 404 << QByteArray();
        // Column 1 and row 1 do exist at level 20, so it is the level alone that gets refused.
        QTest::addRow("below the deepest level") << QByteArray("/tiles/20/1/1.png") << 404 << QByteArray();
        QTest::addRow("not a number") << QByteArray("/tiles/a/b/c.png") << 404 << QByteArray();
        QTest::addRow("a route") << QByteArray("/route/v1/driving/74.6122,42.8746;74.6037,42.8765?overview=false") << 200
                                 << QByteArray("route");
        // The second point has no comma and no number, so it cannot be read as a longitude and
        // latitude pair.
        QTest::addRow("a broken route ask") << QByteArray("/route/v1/driving/74.6122;x?overview=false") << 400
                                            << QByteArray();
    }
    void mapTilesAndRoutes()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, kind);
        Demo demo;
        QVERIFY(demo.start());
        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(demo.server.baseUrl() + QString::fromLatin1(path))));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        const QByteArray body = reply->readAll();
        // Deletion waits for the event loop, which does not run again in this test, so the header
        // can still be read below.
        reply->deleteLater();
        if (kind == "tile") {
            // Data that does not decode gives a null image of size 0 by 0, so this also proves
            // that the body is a real PNG.
            QCOMPARE(QImage::fromData(body, "PNG").size(), QSize(256, 256));
            QVERIFY(reply->rawHeader("cache-control").contains("max-age"));
        } else if (kind == "route") {
            const QJsonObject answer = QJsonDocument::fromJson(body).object();
            QCOMPARE(answer.value("code"_L1).toString(), u"Ok"_s);
            // A missing or empty routes list gives an empty object, whose duration reads as 0 and
            // fails the next check.
            const QJsonObject route = answer.value("routes"_L1).toArray().at(0).toObject();
            QVERIFY(route.value("duration"_L1).toDouble() > 0);
            // About 750 m apart in a straight line.
            QVERIFY(route.value("distance"_L1).toDouble() > 750 && route.value("distance"_L1).toDouble() < 1500);
        }
    }

    // The server never holds more than the cap for one request: past it, 413 before the body is read.
    void oversizedRequestsGet413_data()
    {
        QTest::addColumn<QByteArray>("head");
        const QByteArray cap = QByteArray::number(DemoServer::maxRequestBytes);
        // The announced body equals the cap exactly, and the request head takes the total past it.
        // None of that body is ever sent, so the answer has to come from the header alone.
        QTest::newRow("body over the cap") << QByteArray("POST /bookings HTTP/1.1\r\nHost: x\r\nContent-Length: ") + cap
                                                  + "\r\n\r\n";
        // Too large for a 32-bit integer, whose limit is 2147483647, so a length read into one
        // would go wrong here.
        QTest::newRow("huge announced body") << QByteArray("POST /bookings HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n");
        // 2 MiB of one header with no blank line to end it. No length is announced, so the server
        // has to count the bytes as they come.
        QTest::newRow("endless headers") << QByteArray("GET /state HTTP/1.1\r\nX: ") + QByteArray(2 * 1024 * 1024, 'a');
    }
    void oversizedRequestsGet413()
    {
        QFETCH(QByteArray, head);
        Demo demo;
        QVERIFY(demo.start());
        // A raw socket, since these requests are incomplete on purpose and an HTTP client would
        // not send them so.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, QUrl(demo.server.baseUrl()).port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(head);
        QByteArray reply;
        // The answer may come in pieces, so they are gathered until the blank line after its
        // headers. The wait also ends when the server closes the connection, and the check below
        // then reports what did arrive.
        QVERIFY(QTest::qWaitFor([&] {
            reply += socket.readAll();
            return reply.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        }, 10000));
        QVERIFY2(reply.startsWith("HTTP/1.1 413"), reply.left(80).constData());
        // The connection ends after the answer, and the server goes on serving others.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
        QVERIFY(!demo.tokenFor(QString::fromLatin1(DemoServer::ownerEmail)).isEmpty());
    }

    // A request just under the cap is read whole.
    void requestUnderTheCapIsServed()
    {
        Demo demo;
        QVERIFY(demo.start());
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(demo.server.baseUrl() + u"/auth/email/request"_s));
        request.setRawHeader("content-type", "application/json");
        // The padding stops 4096 bytes short of the cap. The JSON around it takes 36 bytes, which
        // leaves 4060 for the request line and headers. The server has to pass over the unknown
        // pad field.
        const QByteArray body = QByteArray("{\"email\":\"owner@ulvo.demo\",\"pad\":\"")
                                + QByteArray(DemoServer::maxRequestBytes - 4096, 'p') + QByteArray("\"}");
        QNetworkReply* reply = net.post(request, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(20000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }

    // With a session file, a restarted server still knows the seeded accounts' sessions (and
    // nothing else); the file is the owner's alone.
    void sessionsOutliveARestart()
    {
        // Declared before both Demos, so the folder is removed only after the servers using it are
        // gone.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"sessions.json"_s);
        QString owner, newcomer;
        {
            // The inner scope ends the first server before the second one starts. Only the tokens
            // and the file survive it.
            Demo demo;
            // The file is named before start() in both runs, so the second server knows it as it
            // comes up.
            demo.server.setSessionFile(file);
            QVERIFY(demo.start());
            owner = demo.tokenFor(QString::fromLatin1(DemoServer::ownerEmail));
            QVERIFY(!owner.isEmpty());
            // A new address signs up: its account lives in this run only.
            Api api(demo.server.baseUrl());
            testutil::await(api.requestEmailCode(u"new@ulvo.demo"_s));
            const QJsonObject in = testutil::await(api.signInWithEmail(u"new@ulvo.demo"_s, demo.codes.value(u"new@ulvo.demo"_s)));
            const QJsonObject made = testutil::await(
                api.registerAccount(in.value("linkTicket"_L1).toString(), u"Новый"_s, u"+996 700 123 456"_s));
            newcomer = made.value("token"_L1).toString();
            QVERIFY(!newcomer.isEmpty());
        }
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        // Masks out the owner's bits, which may differ, and requires that no bit for group or
        // others is left.
        QCOMPARE(QFile::permissions(file) & others, QFile::Permissions());

        Demo again;
        again.server.setSessionFile(file);
        QVERIFY(again.start());
        // Asks the second server who the token belongs to and returns the HTTP status. If no
        // answer comes in time the status reads as 0, which fails both checks below. The value is
        // taken before net, the reply's parent, goes out of scope.
        const auto status = [&](const QString& token) {
            QNetworkAccessManager net;
            QNetworkRequest request(QUrl(again.server.baseUrl() + u"/v2/me"_s));
            request.setRawHeader("authorization", "Bearer " + token.toUtf8());
            QNetworkReply* reply = net.get(request);
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(5000);
            reply->deleteLater();
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        QCOMPARE(status(owner), 200);
        // This token was issued by the first run, but its account was not kept, so it is treated
        // like no session at all.
        QCOMPARE(status(newcomer), 401);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; QImage decodes PNG data
// without one. The .moc include has to follow because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestDemoServer)
#include "test_demo_server.moc"
