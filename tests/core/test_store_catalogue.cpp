/*
 * Checks the catalogue side of AppStore against one fixed JSON state: which places each view
 * shows, how categories, photos, links, reviews and ratings are derived, and what the industry and
 * review requests send and return. Before a test body runs, a fresh fixture loads that state and
 * synchronises it into the store, so expected values can be traced back to the JSON by hand. The
 * network tests first script a reply, then await the operation, then inspect the recorded request.
 * Data-driven tests use "-" for an absent value, be it no worker, no catalogue or no error.
 */
#include "core/app_store.h"
#include "core/ops_catalogue.h"
#include "core/store_keys.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// The records are interdependent, so changing one can shift expectations in several tests. For
// instance, s1 and s3 share a title to test counting per place, c is closed while e is merely
// unlisted, and w3 repeats a.jpg. Only s4 names an industry; the others are expected to come out
// as beauty. Review r3 has no appointmentId, so it counts towards ratings without belonging to a
// booking.
const char* const catalogueState = R"({
  "services": [{"id": "s1", "title": "Стрижка", "price": 1000},
               {"id": "s2", "title": "Маникюр", "price": 800},
               {"id": "s3", "title": "Стрижка", "price": 900},
               {"id": "s4", "title": "Чистка", "price": 3000, "industry": "dental"}],
  "providers": [{"id": "a", "name": "A", "city": "Бишкек", "serviceIds": ["s1", "s3", "s2"], "photos": ["a.jpg"], "rating": 4.2},
                {"id": "b", "name": "B", "city": "Ош", "serviceIds": ["s2", "s4"]},
                {"id": "c", "name": "C", "city": "Бишкек", "serviceIds": ["s1"], "closedAt": "2025-01-01T00:00:00Z"},
                {"id": "d", "name": "D", "city": "", "serviceIds": ["s2"]},
                {"id": "e", "name": "E", "city": "Alamedin", "serviceIds": ["s1"], "listed": false},
                {"id": "f", "name": "F", "city": "Бишкек", "serviceIds": ["s4"]}],
  "workers": [{"id": "w1", "name": "Бермет", "providerId": "a", "photos": ["w1.jpg"]},
              {"id": "w2", "name": "Алина", "providerId": "b"},
              {"id": "w3", "name": "Айбек", "providerId": "a", "photos": ["w3.jpg", "a.jpg"]}],
  "ratings": [{"id": "r1", "providerId": "a", "appointmentId": "b1", "stars": 5, "createdAt": "2025-03-01T10:00:00Z", "photos": ["r1.jpg"]},
              {"id": "r2", "providerId": "a", "appointmentId": "b1", "workerId": "w1", "stars": 4, "createdAt": "2025-03-02T10:00:00Z"},
              {"id": "r3", "providerId": "a", "workerId": "w1", "stars": 2, "createdAt": "2025-02-01T10:00:00Z", "photos": ["r3.jpg"]}],
  "bookings": [{"id": "b1", "providerId": "a", "serviceIds": ["s1"], "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "Бермет"},
               {"id": "b2", "providerId": "a", "serviceIds": ["s1"], "startAt": "2025-03-01T05:00:00Z", "status": "canceled"},
               {"id": "b3", "providerId": "a", "serviceIds": ["s1"], "startAt": "2025-03-01T05:00:00Z", "status": "canceled", "reviewable": true}]
})";

// Keeps the order of the input, so comparisons built on it check the sequence as well as the
// membership.
QStringList ids(const QList<Salon>& salons)
{
    QStringList out;
    for (const Salon& s : salons)
        out << s.id;
    return out;
}

} // namespace

class TestStoreCatalogue : public QObject {
    Q_OBJECT

    StoreFixture* m_f = nullptr;
    // Valid only between init() and cleanup(), because outside that span m_f is null.
    AppStore& store() { return *m_f->store; }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function and each data row, so changes to
        // preferences, replies or sign-in don't carry over to the next case.
        m_f = new StoreFixture;
        // The state has to be in place before load() and sync(), since the store's contents are
        // checked straight after them.
        m_f->state = obj(catalogueState);
        QVERIFY(m_f->load());
        m_f->sync();
        // All six places are expected here, the closed c and the unlisted e included; leaving them
        // out is the job of the individual views.
        QCOMPARE(m_f->store->salons().size(), 6);
    }

    void cleanup()
    {
        delete m_f;
        m_f = nullptr;
    }

    void placeViews()
    {
        // Only closedAt removes a place from this view: c goes, while e stays despite "listed":
        // false. The catalogue view on the next line drops e too.
        QCOMPARE(ids(store().openSalons()), (QStringList{u"a"_s, u"b"_s, u"d"_s, u"e"_s, u"f"_s}));
        QCOMPARE(ids(store().catalogSalons()), (QStringList{u"a"_s, u"b"_s, u"d"_s, u"f"_s}));
        // An empty optional means no city filter, so d, whose city is an empty string, is still
        // included.
        QCOMPARE(ids(store().catalogSalonsIn(std::nullopt)), ids(store().catalogSalons()));
        QCOMPARE(ids(store().catalogSalonsIn(u"Бишкек"_s)), (QStringList{u"a"_s, u"f"_s}));
        QVERIFY(store().catalogSalonsIn(u"Каракол"_s).isEmpty());
        // A closed place is in no catalogue view but still found by id.
        QVERIFY(store().salonById(u"c"_s));
        // Unlisted "Alamedin" and the empty city are left out; code-unit order puts Latin first.
        QCOMPARE(store().cities(), (QStringList{u"Бишкек"_s, u"Ош"_s}));
    }

    void industriesAndCategories()
    {
        QStringList industries;
        for (const Industry& i : store().availableIndustries(u"Ош"_s))
            industries << i.id;
        // Only b is in this city; its s2 supplies beauty and its s4 supplies dental.
        QCOMPARE(industries, (QStringList{u"beauty"_s, u"dental"_s}));
        industries.clear();
        for (const Industry& i : store().availableIndustries(u"Бишкек"_s))
            industries << i.id;
        // Here the two industries come from different places: a offers beauty and f offers dental.
        QCOMPARE(industries, (QStringList{u"beauty"_s, u"dental"_s}));

        // Place a has two services titled Стрижка: it counts once. Маникюр (a, b, d), then
        // Чистка (b, f), then Стрижка (a alone: c is closed and e unlisted).
        QCOMPARE(store().availableCategories(std::nullopt, std::nullopt),
                 (QStringList{u"Маникюр"_s, u"Чистка"_s, u"Стрижка"_s}));
        // Equal counts come out in text order.
        QCOMPARE(store().availableCategories(u"Бишкек"_s, std::nullopt),
                 (QStringList{u"Маникюр"_s, u"Стрижка"_s, u"Чистка"_s}));
        // With both filters only f's s4 remains, so the beauty titles offered by a disappear.
        QCOMPARE(store().availableCategories(u"Бишкек"_s, Industry::dental()), QStringList{u"Чистка"_s});
    }

    void staffPhotosAndLink()
    {
        // Takes a copy, so the test can later derive an altered place from it without touching the
        // store.
        const Salon a = *store().salonById(u"a"_s);
        QCOMPARE(store().staffOf(a).size(), 2);
        // Own, then staff, then reviews newest first; a repeated photo stays repeated.
        QCOMPARE(store().photosOf(a), (QStringList{u"a.jpg"_s, u"w1.jpg"_s, u"w3.jpg"_s, u"a.jpg"_s, u"r1.jpg"_s,
                                                   u"r3.jpg"_s}));
        QCOMPARE(store().salonLink(a), QUrl(u"https://ulvo.app/s/a"_s));
        // The new base has a path and a trailing slash. The expected link keeps the path and has a
        // single slash before "s".
        m_f->prefs->setText(Keys::siteBase, u"https://web.example/app/"_s);
        Salon odd = a;
        odd.id = u"x/y?z"_s;
        const QUrl link = store().salonLink(odd);
        // The id must stay one path segment, so its slash becomes %2F and its question mark %3F;
        // left raw, they would split the path and start a query. FullyEncoded keeps those escapes
        // visible in the compared text.
        QCOMPARE(link.toString(QUrl::FullyEncoded), u"https://web.example/app/s/x%2Fy%3Fz"_s);
        // The link leads back to the same place.
        for (const QString& id : {u"a b"_s, u"x/y?z"_s, u"50%#1"_s, u"салон/2"_s}) {
            // Each id holds something a URL treats specially: a space, a slash, a question mark, a
            // percent sign, a hash or non-ASCII letters. A missed or doubled encoding step would
            // return a different id.
            odd.id = id;
            QCOMPARE(AppStore::salonIdIn(store().salonLink(odd)), std::optional<QString>(odd.id));
        }
    }

    void reviewsAndRatings()
    {
        const Salon a = *store().salonById(u"a"_s);
        QStringList order;
        for (const Review& r : store().reviewsOf(a))
            order << r.id;
        // The state lists r1, r2, r3, so this passes only if reviews are sorted by createdAt,
        // newest first.
        QCOMPARE(order, (QStringList{u"r2"_s, u"r1"_s, u"r3"_s}));
        // Stars 5, 4 and 2 add up to 11 over three reviews. The 4.2 stored with the place is
        // ignored once reviews exist.
        QCOMPARE(store().ratingOf(a), 11.0 / 3.0);
        // Without reviews the server's figure stands.
        QCOMPARE(store().ratingOf(*store().salonById(u"b"_s)), 0.0);
        // Place b has no reviews, so the rating set on this copy is what ratingOf() must return.
        Salon rated = *store().salonById(u"b"_s);
        rated.rating = 4.7;
        QCOMPARE(store().ratingOf(rated), 4.7);

        const Worker w1 = *store().workerNamed(u"Бермет"_s);
        QCOMPARE(store().reviewsOfWorker(w1).size(), 2);
        // Only r2 and r3 name w1, giving (4 + 2) / 2 = 3.0; r1 is for the place alone and is left
        // out.
        QCOMPARE(store().ratingOfWorker(w1), 3.0);
        // workerNamed() is given an id here and a display name above, and must resolve both.
        // Nobody has reviewed w3, so the result is zero and not the place's average.
        QCOMPARE(store().ratingOfWorker(*store().workerNamed(u"w3"_s)), 0.0);
    }

    void canReview_data()
    {
        QTest::addColumn<QString>("booking");
        QTest::addColumn<QString>("worker"); // "-" for none
        QTest::addColumn<bool>("allowed");
        // Booking b1 already has r1 for the place and r2 for w1. Reviews are matched per booking
        // and worker, which is why w3 is still open in the third row.
        QTest::addRow("place already reviewed") << "b1" << "-" << false;
        QTest::addRow("its master already reviewed") << "b1" << "w1" << false;
        QTest::addRow("another master") << "b1" << "w3" << true;
        QTest::addRow("neither reviewable nor completed") << "b2" << "-" << false;
        // b3 is canceled just like b2, so the reviewable flag alone makes the difference.
        QTest::addRow("reviewable") << "b3" << "-" << true;
    }

    void canReview()
    {
        QFETCH(QString, booking);
        QFETCH(QString, worker);
        QFETCH(bool, allowed);
        std::optional<Worker> w;
        // For "-" the optional stays empty, which asks about reviewing the place itself.
        if (worker != u"-")
            w = store().workerNamed(worker);
        QCOMPARE(store().canReview(*store().bookingById(booking), w), allowed);
    }

    void industryCatalogue_data()
    {
        // reply | industry ids ("known": what the store knows) | "service:industry" pairs
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("industries");
        QTest::addColumn<QStringList>("services");
        QTest::addRow("listed") << QByteArray(R"(200 {"industries":[{"id":"pets","title":"Груминг"},{"id":"dental","title":"Зубы"}],
            "catalog":[{"id":"c1","title":"Мытьё","industry":"pets"},{"id":"c2","title":"Чистка","industry":"dental"}]})")
                                << "pets,dental" << QStringList{u"c1:pets"_s, u"c2:dental"_s};
        // An empty or missing industry list falls back to the industries the store already knows,
        // and a service without an industry is assigned to beauty.
        QTest::addRow("no industries listed") << QByteArray(R"(200 {"industries":[],"catalog":[{"id":"c1","title":"Стрижка"}]})")
                                              << "known" << QStringList{u"c1:beauty"_s};
        QTest::addRow("nothing listed") << QByteArray("200 {}") << "known" << QStringList{};
        // One malformed entry rejects the whole reply; the valid c1 beside it is not kept.
        QTest::addRow("an entry that is no object") << QByteArray(R"(200 {"industries":[],"catalog":[{"id":"c1","title":"Стрижка"},"c2"]})")
                                                    << "-" << QStringList{};
        QTest::addRow("an industry without an id") << QByteArray(R"(200 {"industries":[{"title":"Груминг"}]})") << "-"
                                                   << QStringList{};
        QTest::addRow("refused") << QByteArray(R"(500 {"error":"internal"})") << "-" << QStringList{};
        QTest::addRow("an html page") << QByteArray("html 502") << "-" << QStringList{};
        QTest::addRow("no connection") << QByteArray("drop") << "-" << QStringList{};
    }

    void industryCatalogue()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, industries);
        QFETCH(QStringList, services);
        m_f->answer("GET", "/industries", reply);
        // The facade is gone before the task ends: its task must not depend on it.
        QCoro::Task<std::optional<IndustryCatalogue>> task = store().catalogueOps().industryCatalogue();
        const std::optional<IndustryCatalogue> got = testutil::await(std::move(task));
        // Holds for the failing rows too, showing that an empty result came from the reply and not
        // from a request that was never made.
        QVERIFY(!m_f->sent("GET", "/industries").isEmpty());
        if (industries == u"-") {
            QVERIFY(!got);
            // Leaves before got is dereferenced below.
            return;
        }
        QVERIFY(got);
        QStringList industryIds;
        for (const Industry& i : got->industries)
            industryIds << i.id;
        QStringList known;
        for (const Industry& i : store().industries().all())
            known << i.id;
        QCOMPARE(industryIds.join(u','), industries == u"known" ? known.join(u',') : industries);
        QStringList serviceIndustries;
        for (const Service& sv : got->services)
            serviceIndustries << sv.id + u':' + sv.industry->id;
        QCOMPARE(serviceIndustries, services);
    }

    void addReview_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("clientName");
        // A signed-in user's name is sent even when empty; it doesn't fall back to the name on the
        // booking.
        QTest::addRow("signed in with an empty name") << true << QByteArray("201 {}") << "-" << "";
        QTest::addRow("no account: the booking's name") << false << QByteArray("201 {}") << "-" << "Гость";
        QTest::addRow("refused") << true << QByteArray(R"(409 {"error":"already_reviewed"})") << "already_reviewed"
                                 << "";
        // A refusal whose body has no error code is reported as the generic "error", while a
        // dropped connection gives "offline".
        QTest::addRow("refused without a code") << true << QByteArray("400 {}") << "error" << "";
        QTest::addRow("no connection") << true << QByteArray("drop") << "offline" << "";
    }

    void addReview()
    {
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        QFETCH(QString, clientName);
        StoreFixture& f = *m_f;
        if (signedIn)
            f.signIn(R"({"phone":"0555123456","name":""})");
        f.answer("POST", "/ratings", reply);
        Booking b = *store().bookingById(u"b1"_s);
        b.clientName = u"Гость"_s;
        ReviewDraft draft;
        draft.stars = 4;
        draft.comment = u"Хорошо"_s;
        draft.photos = {u"data:image/jpeg;base64,AAA"_s};
        draft.worker = store().workerNamed(u"w3"_s);
        // Counted after loading and signing in, so the comparison at the end sees only the state
        // requests caused by addReview().
        const int passes = f.sent("GET", "/state").size();
        // An empty optional means success and is turned into "-" to match the data rows.
        QCOMPARE(testutil::await(store().catalogueOps().addReview(b, draft)).value_or(u"-"_s), result);
        QJsonObject expected = obj(R"({"anonymous":false,"appointmentId":"b1","providerId":"a","workerId":"w3",
                                       "stars":4,"comment":"Хорошо","photos":["data:image/jpeg;base64,AAA"]})");
        expected.insert(u"clientName"_s, clientName);
        // Compares the whole object, so a missing or extra field fails as well. The body is
        // checked in the refused and dropped rows too.
        QCOMPARE(f.sent("POST", "/ratings").first().json, QJsonValue(expected));
        // Only an accepted review brings a synchronisation.
        QCOMPARE(f.sent("GET", "/state").size(), passes + (result == u"-" ? 1 : 0));
    }

    void placeReviewSendsANullWorker()
    {
        m_f->answer("POST", "/ratings", "201 {}");
        ReviewDraft draft;
        draft.anonymous = true;
        QVERIFY(!testutil::await(store().catalogueOps().addReview(*store().bookingById(u"b1"_s), draft)));
        const QJsonObject body = m_f->sent("POST", "/ratings").first().json.toObject();
        // An absent key would read as Undefined, which differs from Null, so the field must be
        // sent explicitly.
        QCOMPARE(body.value("workerId"_L1), QJsonValue(QJsonValue::Null));
        QCOMPARE(body.value("anonymous"_L1), QJsonValue(true));
        // The draft never sets stars, so this pins its default of five.
        QCOMPARE(body.value("stars"_L1), QJsonValue(5));
    }
};

// Runs the tests with a core application and no GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStoreCatalogue)
#include "test_store_catalogue.moc"
