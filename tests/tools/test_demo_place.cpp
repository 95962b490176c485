/*
 * Checks the demo's place data through a signed-in owner's store: addresses looked up from points
 * and points from addresses, three months of visits fed to the client base and the reports, and
 * the salon profile saved and read back. Demo::start() must succeed before the store is used; it
 * starts the server, points the geocoder at it, signs in and syncs. The store then keeps the data
 * that the tests read, and the clock stands still at one moment, so periods counted back from now
 * come out the same on each run.
 */
#include "tools/demo_server.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_catalogue.h"
#include "core/prefs.h"
#include "core/store_keys.h"
#include "screens/place/reports_logic.h"
#include "screens/place/salon_clients.h"
#include "support/fake_secure_store.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The order of the members matters: the server reads the clock, and the store uses both. The store
// is last and is therefore destroyed first, while the other two are still there.
struct Demo {
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    DemoServer server{[this] { return clock.now(); }};
    QHash<QString, QString> codes;

    // Pending work may still use the store, so deletion waits up to three seconds for it to go
    // idle, with the event loop running meanwhile. The result of the wait is dropped: after the
    // time is up the store is deleted anyway.
    struct IdleDelete {
        void operator()(AppStore* s) const
        {
            (void)QTest::qWaitFor([s] { return s->isIdle(); }, 3000);
            delete s;
        }
    };
    std::unique_ptr<AppStore, IdleDelete> store;

    // The owner signed in, with the demo's own geocoder.
    bool start()
    {
        // Failures are returned as false and checked by the caller, since QVERIFY returns without
        // a value and cannot stand in a function that returns bool.
        server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
        if (!server.start())
            return false;
        AppStoreDeps deps;
        auto prefs = std::make_unique<MemoryPrefs>();
        // The geocoder's address is written into the preferences before they are handed to the
        // store, so that lookups are answered by the demo server and not by a public service.
        prefs->setText(Keys::geocoderBase, server.baseUrl());
        deps.prefs = std::move(prefs);
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        // load() gives a pointer with the default deleter. Releasing it into this member gives it
        // the deleter that waits for idle.
        store.reset(testutil::await(AppStore::load(std::move(deps))).release());
        const QString email = QString::fromLatin1(DemoServer::ownerEmail);
        if (testutil::await(store->accountOps().requestEmailCode(email)).error)
            return false;
        const EmailSignInResult in = testutil::await(store->accountOps().signInWithEmail(email, codes.value(email)));
        testutil::await(store->sync());
        // Both are asked for: the sign-in reported no error, and the store still counts as signed
        // in after the sync.
        return !in.error && store->signedIn();
    }
};

// Joins the three parts with bars so that a data row can hold one string, and gives "none" when no
// address was found, which keeps a miss apart from an address with blank parts.
QString addressText(const std::optional<GeoAddress>& a)
{
    return a ? a->city + u'|' + a->district + u'|' + a->street : u"none"_s;
}

} // namespace

class TestDemoPlace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressesNearThePlaces_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("address");
        QTest::addRow("the salon's door") << 42.8765 << 74.6037 << u"Бишкек|Первомайский|ул. Киевская, 95"_s;
        // This point is 0.0003 degrees off the door both ways, some 33 metres north and 25 metres
        // east, and must still give the salon's address.
        QTest::addRow("a few steps away") << 42.8768 << 74.6040 << u"Бишкек|Первомайский|ул. Киевская, 95"_s;
        QTest::addRow("the barber's avenue") << 42.8771 << 74.5882 << u"Бишкек|Ленинский|пр. Чуй, 120"_s;
        // Tens of kilometres from the salon. The nearest place must not be given for a point this
        // far off, so the lookup needs a limit on distance.
        QTest::addRow("out of town") << 42.5 << 74.0 << u"none"_s;
    }

    void addressesNearThePlaces()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, address);
        Demo d;
        QVERIFY(d.start());
        QCOMPARE(addressText(testutil::await(d.store->reverseGeocode(lat, lon))), address);
    }

    void typedAddressesFindTheirPoint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addRow("as the picker writes it") << u"Бишкек, ул. Киевская, 95"_s << true;
        // Here the street type is spelled out and no comma stands before the house number, and the
        // point must be found all the same.
        QTest::addRow("written out") << u"Бишкек, проспект Чуй 155"_s << true;
        // The street is known but the house is not. A match on the street alone must not count as
        // found.
        QTest::addRow("another house") << u"Бишкек, ул. Киевская, 12"_s << false;
        QTest::addRow("unknown") << u"Ош, Курманжан Датка, 1"_s << false;
    }

    void typedAddressesFindTheirPoint()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        Demo d;
        QVERIFY(d.start());
        // Compares only whether a point came back, not which one.
        QCOMPARE(testutil::await(d.store->geocode(text)).has_value(), found);
    }

    // The salon's history makes the client base and the reports worth looking at.
    void threeMonthsOfVisits()
    {
        Demo d;
        QVERIFY(d.start());
        const QList<Booking> bookings = d.store->salonBookings();
        const QDateTime now = d.clock.now();
        QDateTime earliest = now;
        // The search starts from now, so visits still ahead cannot move the result, and an empty
        // list leaves a span of zero days, which fails the check below.
        for (const Booking& b : bookings)
            earliest = std::min(earliest, b.startAt);
        // Counted from 5 March 2025, 89 days back is 6 December 2024, so the oldest visit must
        // start on that date or earlier.
        QVERIFY(earliest.daysTo(now) >= 89);
        // The grouping takes prices through a callback because the store works them out; a booking
        // alone is not enough.
        const QList<clients::SalonClient> base =
            clients::groupClients(bookings, now, [&d](const Booking& b) { return d.store->priceOf(b); });
        QVERIFY(base.size() >= 12);
        int regulars = 0;
        for (const clients::SalonClient& c : base)
            regulars += clients::isRegular(c) ? 1 : 0;
        QVERIFY(regulars >= 3);
        for (const int period : reports::periods) {
            const reports::Figures f = reports::aggregate(
                bookings, period, now, [&d](const Booking& b) { return d.store->priceOf(b); },
                [&d](const Booking& b) { return d.store->titleOf(b); });
            // These checks hold for the shortest period too, so the seeded visits must be spread
            // closely enough to bring in revenue, three masters and three services there.
            QVERIFY(f.revenue > 0);
            // The history is one quarter long: the quarter has no quarter before it to compare with.
            QCOMPARE(f.change.has_value(), period < 90);
            QCOMPARE(f.masters.size(), 3);
            QVERIFY(f.services.size() >= 3);
        }
        const reports::Figures quarter = reports::aggregate(
            bookings, 90, now, [&d](const Booking& b) { return d.store->priceOf(b); },
            [&d](const Booking& b) { return d.store->titleOf(b); });
        // No-shows are asked for over the 90 days alone; the loop above does not require them of
        // the shorter periods.
        QVERIFY(quarter.noShowPercent > 0);
    }

    void theProfileIsSaved()
    {
        Demo d;
        QVERIFY(d.start());
        const QString id = QString::fromLatin1(DemoServer::salonId);
        // One object is used for both saves. Photos and logo go in as inline data URLs, and the
        // socials as a nested object.
        QJsonObject fields{{u"name"_s, u"Айсулуу"_s},
                           {u"address"_s, u"ул. Киевская, 95"_s},
                           {u"latitude"_s, 42.8768},
                           {u"longitude"_s, 74.604},
                           {u"socials"_s, QJsonObject{{u"instagram"_s, u"@aisuluu"_s}, {u"telegram"_s, u""_s},
                                                      {u"whatsapp"_s, u"+996555000100"_s}}},
                           {u"logo"_s, u"data:image/jpeg;base64,AAAA"_s},
                           {u"photos"_s, QJsonArray{u"data:image/jpeg;base64,BBBB"_s}}};
        QVERIFY(testutil::await(d.store->catalogueOps().saveSalonProfile(id, fields)));
        // Read straight from the store with no sync() between, so a successful save must have
        // updated the store's copy of the salon.
        std::optional<Salon> saved = d.store->salonById(id);
        QVERIFY(saved);
        QCOMPARE(saved->name, u"Айсулуу"_s);
        QCOMPARE(saved->latitude, 42.8768);
        QCOMPARE(saved->socials.value(u"whatsapp"_s), u"+996555000100"_s);
        QVERIFY(saved->logo);
        QCOMPARE(saved->photos.size(), 1);
        // A logo sent as null is gone.
        fields.insert(u"logo"_s, QJsonValue(QJsonValue::Null));
        // The other fields are sent again unchanged. The logo's key is still present with a null
        // value, which asks for its removal; it is not simply left out.
        QVERIFY(testutil::await(d.store->catalogueOps().saveSalonProfile(id, fields)));
        QVERIFY(!d.store->salonById(id)->logo);
    }
};

QTEST_GUILESS_MAIN(TestDemoPlace)
#include "test_demo_place.moc"
