/*
 * Drives AppStore against a scripted HTTP server, in-memory or SQLite preferences and a fake key
 * store, and checks what it keeps, shows, saves and sends. Most tests take the same path: seed the
 * preferences and the token before the load, load the store, run a synchronisation pass, then
 * compare the store's lists, its notices, the saved keys and the recorded requests. Passes are
 * coroutines, so tests hold a reply back to look at the middle of one, and wait for an idle store
 * before reading what is written late. Times in the fixtures are UTC while the expected texts are
 * local, six hours ahead.
 */
#include "core/app_store.h"
#include "core/json_read.h"
#include "core/ops_bookings.h"
#include "core/store_keys.h"
#include "core/values.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// The common server state. Tests address its bookings by position, index 0 being b1 and index 1
// being b2, and both belong to p1, the home place of the seeded account. Reordering or adding
// entries breaks the index-based changes and the many checks for two salons and two bookings.
const char* const baseState = R"({
  "services": [{"id": "s1", "title": "Стрижка", "duration": 60, "price": 1000},
               {"id": "s2", "title": "Укладка", "duration": 30, "price": 500}],
  "providers": [{"id": "p1", "name": "Ulvo Beauty", "serviceIds": ["s1", "s2"]},
                {"id": "p2", "name": "Other place"}],
  "workers": [{"id": "w1", "name": "Бермет", "phone": "0700111222", "providerId": "p1"}],
  "bookings": [{"id": "b1", "providerId": "p1", "clientName": "Нурлан", "clientPhone": "0700000001",
                "serviceIds": ["s1", "s2"], "startAt": "2025-03-05T03:05:00Z", "status": "booked"},
               {"id": "b2", "providerId": "p1", "clientName": "Элина", "serviceIds": ["s1"],
                "startAt": "2025-03-06T05:00:00Z", "status": "booked"}]
})";

// Returns a changed copy and leaves the caller's state as it was, so calls can be nested to change
// several bookings. The index must exist in the bookings array.
QJsonObject withBookingStatus(QJsonObject state, int index, const char* status)
{
    // Qt's JSON containers hand out copies, so the changed booking has to be put back into the
    // array and the array back into the state; without either step the change would be lost.
    QJsonArray bookings = state.value("bookings"_L1).toArray();
    QJsonObject b = bookings.at(index).toObject();
    b.insert(u"status"_s, QString::fromLatin1(status));
    bookings.replace(index, b);
    state.insert(u"bookings"_s, bookings);
    return state;
}

// Builds an entry in the form the store keeps for an unsent booking. Both arguments are pasted
// into the JSON text unescaped, so they must not contain quotes or backslashes. There is no "plan"
// field: the store adds that when it sends the entry.
QJsonObject queuedBooking(const char* localId, const char* start)
{
    return obj(QByteArray(R"({"localId":")") + localId +
               R"(","salonName":"Ulvo Beauty","providerId":"p1","serviceIds":["s1"],"clientName":"Ann",)"
               R"("clientPhone":"0555123456","startAt":")" +
               start + R"(","worker":null,"status":"pendingApproval","together":false})");
}

// Writes the entries as one compact JSON array in the given order, which is also the order of
// sending. Tests call it inside the load callback, so that the store finds the queue when it
// starts.
void seedQueue(MemoryPrefs& prefs, QLatin1StringView key, const QList<QJsonObject>& entries)
{
    QJsonArray a;
    for (const QJsonObject& e : entries)
        a.append(e);
    prefs.setText(key, QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
}

// Leaves the two halves of a saved session: the account in the preferences, without a token, and
// the token in the shared key store entry. The account is a director of p1 with work mode on,
// which the tests of change notices and unread chats rely on.
void seedSignedIn(MemoryPrefs& prefs, FakeSecureStore& secure)
{
    prefs.setText(Keys::account, QStringLiteral(R"({"phone":"0555123456","name":"Ann","role":"director","salonId":"p1","workMode":true})"));
    secure.seed(QStringLiteral("ulvo.token"), QStringLiteral("tok"));
}

// A store on a database file, as the app opens one.
std::unique_ptr<AppStore> loadOnDisk(const QString& path, const QString& apiBase, Clock* clock = nullptr)
{
    AppStoreDeps deps;
    deps.prefs = SqlitePrefs::open(path);
    deps.secure = std::make_unique<FakeSecureStore>();
    // A plain pointer that the store does not own, so a clock passed in has to outlive the store.
    deps.clock = clock;
    deps.apiBase = apiBase;
    return testutil::await(AppStore::load(std::move(deps)));
}

// The desktop's one key store, which every profile's store uses without owning it.
class SharedKeyStore final : public SecureStore {
public:
    // Keeps only a reference, so the wrapped store must outlive each AppStore that is given this
    // wrapper. Entries written through one wrapper can be read through the next one.
    explicit SharedKeyStore(FakeSecureStore& store) : m_store(store) {}
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_store.read(std::move(key)); }
    QCoro::Task<bool> write(QString key, QString value) override { return m_store.write(std::move(key), std::move(value)); }
    QCoro::Task<bool> remove(QString key) override { return m_store.remove(std::move(key)); }

private:
    FakeSecureStore& m_store;
};

} // namespace

// Qt Test runs each private slot as a test and takes the rows for it from the slot of the same
// name ending in _data. The tests share no members: each builds its own fixture, or its own server
// and temporary directory, so they can run alone and in any order.
class TestAppStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- load, settings, lifecycle ----

    void loadWithoutAccountFetchesPublicState()
    {
        // With nothing saved the store starts signed out. It still gets the salons, but must not
        // ask for /me and must send /state without an authorization header.
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load());
        QVERIFY(!f.store->account());
        f.store->start();
        f.sync();
        QCOMPARE(f.store->salons().size(), 2);
        QVERIFY(f.store->online());
        QCOMPARE(f.sent("GET", "/me").size(), 0);
        QVERIFY(!f.sent("GET", "/state").first().hasHeader("authorization"));
    }

    void restoresToken_data()
    {
        // An empty secureToken means that the key store is left without an entry, not that an
        // empty token is stored in it.
        QTest::addColumn<QString>("savedJson");
        QTest::addColumn<QString>("secureToken");
        QTest::addColumn<QString>("expectedToken"); // empty: signed out
        const QString withToken = QStringLiteral(R"({"phone":"0555","name":"A","token":"old","role":null})");
        const QString without = QStringLiteral(R"({"phone":"0555","name":"A","role":null})");
        QTest::addRow("legacy token in JSON, none secure") << withToken << "" << "old";
        QTest::addRow("secure token wins") << withToken << "new" << "new";
        QTest::addRow("secure token only") << without << "new" << "new";
        QTest::addRow("no token anywhere: signed out") << without << "" << "";
        // Without a readable account that has a phone there is no one to sign in, so the token
        // "new" in the key store does not help in this row and the next.
        QTest::addRow("not JSON") << "{oops" << "new" << "";
        QTest::addRow("no phone") << R"({"name":"A"})" << "new" << "";
    }

    void restoresToken()
    {
        QFETCH(QString, savedJson);
        QFETCH(QString, secureToken);
        QFETCH(QString, expectedToken);
        StoreFixture f;
        // The callback fills the preferences and the key store before the store reads them;
        // seeding after load() would come too late for the restoring tested here.
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore& s) {
            p.setText(Keys::account, savedJson);
            if (!secureToken.isEmpty())
                s.seed(QStringLiteral("ulvo.token"), secureToken);
        }));
        if (expectedToken.isEmpty()) {
            QVERIFY(!f.store->signedIn());
        } else {
            QVERIFY(f.store->signedIn());
            QCOMPARE(*f.store->account()->token, expectedToken);
            QCOMPARE(f.store->api().token(), std::optional<QString>(expectedToken));
            // Key store calls are coroutines and may end after load() has returned, so let them
            // finish before looking at the entry.
            f.settle();
            // Whichever place the token came from, it ends up in the entry of this profile and
            // server. For the first row that means "old" has moved out of the JSON.
            QCOMPARE(f.secure->value(f.store->tokenEntry()), std::optional<QString>(expectedToken));
        }
        // The token never stays in the preferences.
        QVERIFY(!f.prefs->text(Keys::account).value_or(QString()).contains(u"\"token\""));
    }

    // One key store, two profiles (A, B, each a database of its own) and two servers (1, 2). Each
    // step starts a profile at a server, checks the token it signs in with ("-": none) and what the
    // server receives, and may sign in with a new token ("+t").
    void tokenEntryPerProfileAndServer_data()
    {
        // Example of a step: "A2 - +c" opens profile A at server 2, expects no token, then signs
        // in with the token c. A step of two parts only starts the store and checks.
        QTest::addColumn<bool>("olderInstall"); // A signed in by an older version: the token in the shared entry
        QTest::addColumn<QStringList>("steps");
        QTest::addRow("same profile: its token") << false << QStringList{u"A1 - +a"_s, u"A1 a"_s, u"A1 a"_s};
        QTest::addRow("other profile: none, each keeps its own")
            << false << QStringList{u"A1 - +a"_s, u"B1 -"_s, u"B1 - +b"_s, u"A1 a"_s, u"B1 b"_s};
        // Merely starting A at server 2 leaves its session at server 1 alone, so the third step
        // still gets a. Signing in at server 2 replaces the profile's session: the next start at
        // server 1 has no token, while server 2 keeps c.
        QTest::addRow("same profile, other server: none")
            << false << QStringList{u"A1 - +a"_s, u"A2 -"_s, u"A1 a"_s, u"A2 - +c"_s, u"A1 -"_s, u"A2 c"_s};
        // B starts first on purpose: it has no saved account, so it must neither sign in with the
        // shared token nor use it up before A comes. A's second start then finds the token in an
        // entry of its own.
        QTest::addRow("old entry: moved once") << true << QStringList{u"B1 -"_s, u"A1 old"_s, u"A1 old"_s, u"B1 -"_s};
    }

    void tokenEntryPerProfileAndServer()
    {
        QFETCH(bool, olderInstall);
        QFETCH(QStringList, steps);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeServer servers[2];
        for (FakeServer& server : servers) {
            QVERIFY(server.start());
            // Requests without a route of their own get an empty object. The two list routes need
            // an array instead, hence the separate replies below.
            server.setFallback(FakeReply::json(obj("{}")));
            server.on("GET", "/v2/me/notices").always(FakeReply::json(json("[]")));
            server.on("GET", "/v2/me/hidden-chats").always(FakeReply::json(json("[]")));
        }
        FakeSecureStore keyStore;
        if (olderInstall) {
            // Phone and name are both "old", like the token, so the later comparison of the
            // account's name with the expected token holds for this account too.
            SqlitePrefs::open(dir.filePath(u"A"_s))->setText(Keys::account, u"{\"phone\":\"old\",\"name\":\"old\"}"_s);
            keyStore.seed(QString(Keys::token), u"old"_s);
        }
        for (const QString& step : steps) {
            const QStringList parts = step.split(u' ');
            // The comparison gives false or true, used as index 0 or 1: "A1" picks servers[0] and
            // "A2" picks servers[1].
            FakeServer& server = servers[parts.at(0).at(1) == u'2'];
            // The header check at the end of the step must see this step's requests only, since
            // earlier steps used other tokens.
            server.clearRequests();
            AppStoreDeps deps;
            deps.prefs = SqlitePrefs::open(dir.filePath(parts.at(0).left(1)));
            // Each step gets a new wrapper around the same key store, so the entries outlast the
            // AppStore that is destroyed at the end of the step.
            deps.secure = std::make_unique<SharedKeyStore>(keyStore);
            deps.apiBase = server.baseUrl();
            std::unique_ptr<AppStore> store = testutil::await(AppStore::load(std::move(deps)));
            QVERIFY(store);
            const QString expected = parts.at(1) == u"-" ? QString() : parts.at(1);
            QCOMPARE(store->api().token().value_or(QString()), expected);
            // The account is the one signed in with that token, never another's.
            QCOMPARE(store->account() ? store->account()->name : QString(), expected);
            // Run a pass with the restored session first, so that the requests of a plain start
            // are checked as well as those after a sign-in.
            testutil::await(store->sync());
            if (parts.size() > 2) {
                // Drops the plus sign, so "+a" gives the token a. It is used as phone and name
                // too, which lets a later step recognise the account by its name.
                const QString token = parts.at(2).mid(1);
                store->applySession(QJsonObject{{u"token"_s, token}, {u"user"_s, QJsonObject{{u"phone"_s, token}, {u"name"_s, token}}}},
                                    QString());
                testutil::await(store->sync());
            }
            // Work still running could send another request, and the store is destroyed at the end
            // of this step, so wait until it is idle.
            QTRY_VERIFY(store->isIdle());
            // Each step that signs in expects "-" first, so its earlier requests carry no header
            // and pass as empty. That is why one allowed token per step is enough.
            const QString signedAs = parts.size() > 2 ? parts.at(2).mid(1) : expected;
            for (const RecordedRequest& r : server.requests()) {
                const QByteArray auth = r.header("authorization");
                QVERIFY2(auth.isEmpty() || auth == "Bearer " + signedAs.toUtf8(), qPrintable(step + u": "_s + QString::fromUtf8(auth)));
            }
        }
        // The shared entry was read once, by the profile it was saved for, and left.
        QCOMPARE(keyStore.log().count(u"read ulvo.token"_s), olderInstall ? 1 : 0);
        // The entry is absent at the end of every row; in the row with the older install this
        // shows that moving the token also removed it here.
        QVERIFY(!keyStore.value(QString(Keys::token)));
    }

    void languageAndTheme_data()
    {
        // The language is Russian when nothing is stored. Of the stored values only "ru" is
        // expected to give Russian: "de" reads as English. An unknown theme falls back to the
        // system's.
        QTest::addColumn<QString>("language"); // "-" for absent
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<int>("mode");
        QTest::addRow("nothing stored") << "-" << "-" << true << int(ThemeMode::system);
        QTest::addRow("ru, dark") << "ru" << "dark" << true << int(ThemeMode::dark);
        QTest::addRow("en, light") << "en" << "light" << false << int(ThemeMode::light);
        QTest::addRow("de means English, unknown theme") << "de" << "sepia" << false << int(ThemeMode::system);
    }

    void languageAndTheme()
    {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        QFETCH(bool, russian);
        QFETCH(int, mode);
        StoreFixture f;
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) {
            if (language != u"-")
                p.setText(Keys::language, language);
            if (theme != u"-")
                p.setText(Keys::theme, theme);
        }));
        QCOMPARE(f.store->isRussian(), russian);
        QCOMPARE(int(f.store->themeMode()), mode);

        // Sets the opposite language, so the saved value must change in the rows with a stored
        // "ru" or "en": Russian true leads to setLanguage(false) and "en".
        f.store->setLanguage(!russian);
        f.store->setTheme(ThemeMode::dark);
        QCOMPARE(f.prefs->text(Keys::language), std::optional<QString>(russian ? u"en"_s : u"ru"_s));
        QCOMPARE(f.prefs->text(Keys::theme), std::optional<QString>(u"dark"_s));
        // One notification per setter. In the row that starts dark the theme is set to the value
        // it already has, and that call counts too.
        QCOMPARE(f.changes, 2);
    }

    void favoritesToggle()
    {
        // Toggling p2 twice must bring back the starting point. The set in memory and the saved
        // list are both checked, because either could go out of step with the other.
        StoreFixture f;
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore&) { p.setTextList(Keys::favorites, {u"p1"_s}); }));
        QCOMPARE(f.store->favorites(), QSet<QString>({u"p1"_s}));
        f.store->toggleFavorite(u"p2"_s);
        QCOMPARE(f.prefs->textList(Keys::favorites), std::optional<QStringList>(QStringList{u"p1"_s, u"p2"_s}));
        f.store->toggleFavorite(u"p2"_s);
        QCOMPARE(f.store->favorites(), QSet<QString>({u"p1"_s}));
        QCOMPARE(f.prefs->textList(Keys::favorites), std::optional<QStringList>(QStringList{u"p1"_s}));
    }

    void salonIdIn_data()
    {
        // Two forms are read. For an app link with the host "salon" the first path segment is the
        // id; otherwise the id is the segment after the first one equal to "s". The link is split
        // into segments before they are decoded, so an encoded slash stays inside the id, yet
        // "%73" still counts as "s".
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("id"); // "-" for none
        QTest::addRow("app link") << "ulvo://salon/abc" << "abc";
        QTest::addRow("web link with more path") << "https://ulvo.app/s/abc/reviews" << "abc";
        QTest::addRow("web link ending in s") << "https://ulvo.app/x/s" << "-";
        QTest::addRow("app link without path") << "ulvo://salon" << "-";
        QTest::addRow("app link without path does not look for s") << "ulvo://salon/" << "-";
        QTest::addRow("other path") << "https://ulvo.app/about" << "-";
        QTest::addRow("encoded id") << "https://ulvo.app/s/a%20b" << "a b";
        QTest::addRow("app link with more path") << "ulvo://salon/abc/reviews" << "abc";
        // With the host "salon" the first segment is taken as it is, even when it is "s"; reading
        // on for the segment after it would wrongly give "abc".
        QTest::addRow("app link, id of an s") << "ulvo://salon/s/abc" << "s";
        QTest::addRow("app link of another host reads as a web link") << "ulvo://other/s/abc" << "abc";
        QTest::addRow("the first s counts") << "https://ulvo.app/s/abc/s/def" << "abc";
        QTest::addRow("an encoded s is an s") << "https://ulvo.app/%73/abc" << "abc";
        QTest::addRow("capital S is not") << "https://ulvo.app/S/abc" << "-";
        QTest::addRow("an encoded slash stays in the id") << "https://ulvo.app/s/x%2Fy" << "x/y";
        QTest::addRow("app link, encoded slash") << "ulvo://salon/x%2Fy" << "x/y";
        QTest::addRow("trailing slash") << "https://ulvo.app/s/abc/" << "abc";
        // An empty segment is not skipped: the one after "s" is empty, so there is no id, and
        // "abc" behind it is not used.
        QTest::addRow("empty id after s") << "https://ulvo.app/s//abc" << "-";
        QTest::addRow("empty first segment of an app link") << "ulvo://salon//abc" << "-";
        QTest::addRow("query and fragment ignored") << "https://ulvo.app/s/abc?from=share#top" << "abc";
        QTest::addRow("Cyrillic id") << "https://ulvo.app/s/%D1%81%D0%B0%D0%BB%D0%BE%D0%BD" << "салон";
    }

    void salonIdIn()
    {
        QFETCH(QString, link);
        QFETCH(QString, id);
        const auto got = AppStore::salonIdIn(QUrl(link));
        QCOMPARE(got.value_or(u"-"_s), id);
    }

    // An incoming web link opens its place only when it comes from the app's own site.
    void openLinkTakesOwnSiteOnly_data()
    {
        // Only web links depend on the site; the app link of the first row opens with no site set.
        QTest::addColumn<QString>("site"); // the "ulvo.siteBase" setting; empty: the default
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("id"); // "-" for none
        QTest::addRow("app link") << QString() << "ulvo://salon/p1" << "p1";
        QTest::addRow("own site") << QString() << "https://ulvo.app/s/p1" << "p1";
        QTest::addRow("own site, capitals") << QString() << "https://ULVO.app/s/p1" << "p1";
        QTest::addRow("another host") << QString() << "https://evil.example/s/p1" << "-";
        // This host ends with our host's name, so a bare comparison of endings would accept it.
        // The next row begins with our host's name and would pass a comparison of beginnings. Only
        // the whole host may match.
        QTest::addRow("a host ending like ours") << QString() << "https://notulvo.app/s/p1" << "-";
        QTest::addRow("a host under ours") << QString() << "https://ulvo.app.evil.example/s/p1" << "-";
        // The base has the path "/web" and the link does not, yet it opens: the host decides, not
        // the path of the base. The next row shows that a set site replaces the default and is not
        // added to it.
        QTest::addRow("site set elsewhere") << "https://book.example/web" << "https://book.example/s/p1" << "p1";
        QTest::addRow("site set elsewhere, default host") << "https://book.example" << "https://ulvo.app/s/p1" << "-";
    }
    void openLinkTakesOwnSiteOnly()
    {
        QFETCH(QString, site);
        QFETCH(QString, link);
        QFETCH(QString, id);
        StoreFixture f;
        // For the default the key is left unset; storing an empty text would test another case.
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) {
            if (!site.isEmpty())
                p.setText(Keys::siteBase, site);
        }));
        f.store->openLink(QUrl(link));
        QCOMPARE(f.store->linkedSalonId().value_or(u"-"_s), id);
    }

    void hidingAndShowingKeepsOneTimer()
    {
        // Showing the window has to restart the timer and run one pass at once, and hiding has to
        // stop the timer. The number of active timers is checked at each turn, because a second
        // timer would double the passes without any other sign.
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load());
        f.store->start();
        f.sync();
        QCOMPARE(f.clock.activeTimers(), 1);
        const int before = f.sent("GET", "/state").size();
        for (int i = 1; i <= 2; ++i) {
            f.store->setWindowShown(false);
            QCOMPARE(f.clock.activeTimers(), 0);
            f.store->setWindowShown(true);
            // The count is before + 1 after the first showing and before + 2 after the second.
            QTRY_COMPARE(f.sent("GET", "/state").size(), before + i); // one pass per showing
        }
        QTRY_VERIFY(f.store->isIdle());
        QCOMPARE(f.clock.activeTimers(), 1);
        // Checked again once the store is idle, because a surplus pass could have arrived after
        // the loop's check had already succeeded.
        QCOMPARE(f.sent("GET", "/state").size(), before + 2);

        // Hidden: the timer does not tick.
        f.store->setWindowShown(false);
        // The clock moves only when told to. A timer left running while the window is hidden would
        // fire here and add a request to the count.
        f.clock.advance(60000);
        QTRY_VERIFY(f.store->isIdle());
        QCOMPARE(f.sent("GET", "/state").size(), before + 2);
        f.store->setWindowShown(true);
        QTRY_COMPARE(f.sent("GET", "/state").size(), before + 3);
        f.sync(); // the pass of the showing is over only when sync() started after it returns
        // The number is read afresh, because the sync() above may have joined the pass of the
        // showing or caused one more.
        const int settled = f.sent("GET", "/state").size();
        // Advancing by exactly one interval must give exactly one more request.
        f.clock.advance(AppStore::syncIntervalMs);
        QTRY_COMPARE(f.sent("GET", "/state").size(), settled + 1);
        f.sync(); // let the timer's pass end before the store goes
    }

    // ---- synchronisation ----

    void callsDuringAPassCauseOneMorePass()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load());
        // This reply serves a single request and is held until it is released; the extra pass gets
        // the fixture's usual answer.
        f.server.on("GET", "/state").reply(FakeReply::json(f.state).held());
        int done = 0;
        // The captures live in the closure, not in the coroutine, so the closure has to stay alive
        // until each call has finished. That is why it is a named local and not a temporary.
        auto call = [&]() -> QCoro::Task<void> {
            co_await f.store->sync();
            ++done;
        };
        auto first = call();
        // Wait until the first pass has really asked the server. Calls made before that would not
        // test what happens in the middle of a pass.
        QVERIFY(f.server.waitForRequests(1));
        auto a = call();
        auto b = call();
        auto c = call();
        // The three later calls must not finish with the pass already under way, whose state may
        // be older than their reason for asking.
        QCOMPARE(done, 0);
        f.server.releaseHeld();
        QTRY_COMPARE(done, 4);
        // Four callers, two fetches: the first pass serves the first call and one extra pass
        // serves the other three together.
        QCOMPARE(f.sent("GET", "/state").size(), 2);
    }

    void failedPassStillRunsTheExtraPass()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load());
        // An error status with a body that is not JSON. The failure must not stop the pass that
        // the second call is waiting for, and that pass brings the store back online.
        f.server.on("GET", "/state").reply(FakeReply::raw(500, "<html/>").held());
        int done = 0;
        auto call = [&]() -> QCoro::Task<void> {
            co_await f.store->sync();
            ++done;
        };
        auto first = call();
        QVERIFY(f.server.waitForRequests(1));
        auto second = call();
        f.server.releaseHeld();
        QTRY_COMPARE(done, 2);
        QCOMPARE(f.sent("GET", "/state").size(), 2);
        QVERIFY(f.store->online());
        QVERIFY(f.changes >= 2); // every pass notifies
    }

    void offlineStartUsesTheCache_data()
    {
        QTest::addColumn<int>("failure"); // 0: no server, 1: not JSON
        QTest::addRow("no network") << 0;
        QTest::addRow("state not JSON") << 1;
    }

    void offlineStartUsesTheCache()
    {
        QFETCH(int, failure);
        StoreFixture f;
        // The cached state holds two salons and two bookings, so finding them after a failed pass
        // shows that they came from the cache.
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore&) {
            p.setText(Keys::stateCache, QString::fromUtf8(baseState));
        }));
        if (failure == 0)
            f.server.stop();
        else
            f.server.on("GET", "/state").always(FakeReply::raw(200, "<html>", "text/html"));
        f.sync();
        QCOMPARE(f.store->salons().size(), 2);
        QCOMPARE(f.store->bookings().size(), 2);
        QVERIFY(!f.store->online());
        // Showing the cache does not count as a synchronisation, so there is no time of a last
        // one.
        QVERIFY(!f.store->lastSync());

        // A second failing pass does not apply the cache again.
        f.prefs->setText(Keys::stateCache, u"{\"providers\":[]}"_s);
        // Applying the changed cache would take the salons from two to none. The cache only stands
        // in while the store has no state at all.
        f.sync();
        QCOMPARE(f.store->salons().size(), 2);
    }

    // A state over the cap (a setting) keeps the state the store has, or the cached one at start,
    // and the store says why it is offline; a state within the cap again clears that.
    void stateOverTheCapKeepsTheLastState_data()
    {
        QTest::addColumn<bool>("firstPassFits");
        QTest::addColumn<bool>("unannounced"); // no length: the cap is met as the bytes arrive
        QTest::addRow("after a pass") << true << false;
        QTest::addRow("after a pass, length not announced") << true << true;
        QTest::addRow("at start, from the cache") << false << false;
    }

    void stateOverTheCapKeepsTheLastState()
    {
        QFETCH(bool, firstPassFits);
        QFETCH(bool, unannounced);
        StoreFixture f;
        f.state = obj(baseState);
        // The cap is the size of the normal state plus 2000 bytes of slack, so that state fits and
        // the padded one below does not.
        const qint64 cap = qint64(QJsonDocument(f.state).toJson(QJsonDocument::Compact).size()) + 2000;
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) {
            p.setWhole(Keys::stateCapBytes, cap);
            if (!firstPassFits)
                p.setText(Keys::stateCache, QString::fromUtf8(baseState));
        }));
        QCOMPARE(f.store->api().stateCap(), cap);
        if (firstPassFits) {
            f.sync();
            QVERIFY(f.store->online());
        }
        QJsonObject large = f.state;
        // The padding alone is as long as the cap, one byte for each x, so the whole reply is over
        // it whatever the rest of the state takes.
        large.insert(u"pad"_s, QString(int(cap), u'x'));
        FakeReply reply = FakeReply::json(large);
        // Without a length header the store cannot refuse the reply at its start and has to count
        // the bytes while they arrive.
        f.server.on("GET", "/state").always(unannounced ? reply.withoutLength().trickle(4096, 1) : reply);
        const int changesBefore = f.changes;
        f.sync();
        QVERIFY(f.changes > changesBefore);
        QVERIFY(!f.store->online());
        QVERIFY(f.store->stateTooLarge());
        // Both rows expect the same two salons and two bookings: in one case they come from the
        // earlier pass, in the other from the cache.
        QCOMPARE(f.store->salons().size(), 2);
        QCOMPARE(f.store->bookings().size(), 2);

        // The handler takes over from the oversized reply set above and reads f.state when the
        // request comes in, so this pass gets the state that fits.
        f.server.on("GET", "/state").handle([&](const RecordedRequest&) { return FakeReply::json(f.state); });
        f.sync();
        QVERIFY(f.store->online());
        QVERIFY(!f.store->stateTooLarge());
    }

    void changeNotices()
    {
        StoreFixture f;
        f.state = obj(baseState);
        // The seeded account has work mode on at p1, so changes to that place's bookings are of
        // interest to it. The first state only serves as the base for later comparisons.
        QVERIFY(f.load(seedSignedIn));
        f.sync();
        QVERIFY(f.store->workMode());
        QVERIFY(f.store->notices().isEmpty()); // the first state announces nothing

        // Three changes, one notice: b1 goes from booked to canceled and is announced; b3 is new,
        // so there is no earlier status to compare with; b2 becomes completed, which is not
        // announced.
        QJsonObject next = withBookingStatus(f.state, 0, "canceled");
        QJsonArray bookings = next.value("bookings"_L1).toArray();
        bookings.append(obj(R"({"id":"b3","providerId":"p1","status":"canceled"})")); // new: not news
        next.insert(u"bookings"_s, bookings);
        f.state = withBookingStatus(next, 1, "completed"); // completed: not news
        f.sync();
        QCOMPARE(noticeTitles(*f.store), QStringList{u"Клиент отменил запись"_s});
        QCOMPARE(f.store->notices().first().kind(), NoticeKind::warning);
        QCOMPARE(f.store->notices().first().icon(), u"event_busy"_s);
        // The text joins the client, the titles of both services and the local time: 03:05 UTC is
        // shown as 09:05.
        QCOMPARE(f.store->notices().first().text(), u"Нурлан · Стрижка + Укладка · 5 марта, 09:05"_s);

        // A notice keeps the language it was made in. After the switch the first title is still
        // Russian and the two new ones are English.
        f.store->setLanguage(false);
        // From the second state on, b1 goes from canceled to moved and b2 from completed to
        // pendingMove, so a booking that was canceled or completed can still bring news.
        f.state = withBookingStatus(withBookingStatus(f.state, 0, "moved"), 1, "pendingMove");
        f.sync();
        QCOMPARE(noticeTitles(*f.store),
                 (QStringList{u"Клиент отменил запись"_s, u"Booking moved"_s, u"Another time proposed"_s}));
        QCOMPARE(f.store->notices().at(2).text(), u"Элина · Стрижка · March 6, 11:00"_s);
    }

    void ownChangesAreNotAnnounced()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load(seedSignedIn));
        f.sync();
        // Tells the store that this user has just moved b1. The next state moves both bookings,
        // and only b2, changed by someone else, may be announced.
        f.store->noteOwnChange(u"b1"_s, BookingStatus::moved);
        f.state = withBookingStatus(withBookingStatus(f.state, 0, "moved"), 1, "moved");
        f.sync();
        QCOMPARE(noticeTitles(*f.store), QStringList{u"Запись перенесена"_s}); // b2 only
    }

    void cacheStandInIsComparedWithTheFirstFetch()
    {
        StoreFixture f;
        // A state taken from the cache counts as known. Unlike a first state with nothing before
        // it, the first fetch after it can therefore bring news of what changed while the app was
        // closed.
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            seedSignedIn(p, s);
            p.setText(Keys::stateCache, QString::fromUtf8(baseState));
        }));
        FakeServer::Route& state = f.server.on("GET", "/state").always(FakeReply::dropConnection());
        f.sync();
        QCOMPARE(f.store->bookings().size(), 2);
        // The same route changes from dropping connections to answering. The handler looks at
        // f.state on each request, so setting the state after this line is early enough.
        state.handle([&f](const RecordedRequest&) { return FakeReply::json(f.state); });
        f.state = withBookingStatus(obj(baseState), 0, "canceled");
        f.sync();
        QCOMPARE(noticeTitles(*f.store), QStringList{u"Клиент отменил запись"_s});
    }

    void emptyIndustriesKeepTheKnownOnes()
    {
        // An empty industries list means that the server has nothing to say about them, so the one
        // known from the earlier pass stays.
        StoreFixture f;
        f.state = obj(R"({"industries":[{"id":"auto","title":"Авто"}]})");
        QVERIFY(f.load());
        f.sync();
        QCOMPARE(f.store->industries().all().size(), 1);
        f.state = obj(R"({"industries":[]})");
        f.sync();
        QCOMPARE(f.store->industries().all().first().id, u"auto"_s);
    }

    void partlyBrokenStateKeepsTheListsReadBeforeTheFault()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load());
        f.sync();
        // The name 5 is not text, so reading fails at the workers. The store reads the lists in
        // its own order: services and providers are already replaced by then, while the empty
        // bookings list is not reached and the two old bookings stay.
        f.state = obj(R"({"services":[{"id":"s9"}],"providers":[{"id":"p9"}],"workers":[{"name":5}],
                          "bookings":[]})");
        f.sync();
        QCOMPARE(f.store->salons().first().id, u"p9"_s);
        QCOMPARE(f.store->workers().first().id, u"w1"_s); // the failed list and the ones after it stay
        QCOMPARE(f.store->bookings().size(), 2);
        // A state read only in part counts as a failed pass, even though some of its lists were
        // applied.
        QVERIFY(!f.store->online());
    }

    void unreadChats()
    {
        StoreFixture f;
        // A chat becomes unread when its newest message is new and comes from the other side. The
        // three states below test the first sight of a chat, a reply from the own side and a
        // message from the client.
        QVERIFY(f.load(seedSignedIn));
        f.state = obj(R"({"providers":[{"id":"p1"}],"chats":{
            "p1":[{"id":"m1","senderRole":"client","clientPhone":"0700","time":"2025-03-05T03:00:00Z"}],
            "p2":[{"id":"x1","senderRole":"client","time":"2025-03-05T03:00:00Z"}]}})");
        f.sync();
        QVERIFY(f.store->unreadChats().isEmpty()); // first seen: not unread
        QVERIFY(!f.store->chats().contains(u"p2"_s)); // not visible in this workspace

        // The newest message from the own side is not news.
        f.state = obj(R"({"providers":[{"id":"p1"}],"chats":{"p1":[
            {"id":"m1","senderRole":"client","clientPhone":"0700","time":"2025-03-05T03:00:00Z"},
            {"id":"m2","senderRole":"provider","clientPhone":"0700","time":"2025-03-05T03:01:00Z"}]}})");
        f.sync();
        QVERIFY(f.store->unreadChats().isEmpty());

        // From the client, unsorted in the reply: news.
        f.state = obj(R"({"providers":[{"id":"p1"}],"chats":{"p1":[
            {"id":"m3","senderRole":"client","clientPhone":"0700","time":"2025-03-05T03:02:00Z"},
            {"id":"m1","senderRole":"client","clientPhone":"0700","time":"2025-03-05T03:00:00Z"}]}})");
        f.sync();
        QCOMPARE(f.store->unreadChats(), QSet<QString>({u"p1"_s}));
        // m3 stands first in the reply but has the later time, and the store has it last: messages
        // are put in order of time, which is what makes the newest one easy to find.
        QCOMPARE(f.store->chats().value(u"p1"_s).last().id, u"m3"_s);
    }

    void unauthorizedSignsOutAndKeepsTheQueue()
    {
        // A refused token ends the session but not the user's unsent work: the queue is kept until
        // it is known who signs in next.
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            seedSignedIn(p, s);
            seedQueue(p, Keys::pendingBookings, {queuedBooking("offline-1", "2025-03-06T03:00:00.000Z")});
        }));
        // The refusal comes before the queue is sent, so no booking may go out. The same pass then
        // goes on as a signed-out one and fetches the public state without the header.
        f.server.on("GET", "/me").reply(FakeReply::json(401, obj(R"({"error":"unauthorized"})")));
        f.sync();
        QVERIFY(!f.store->account());
        QVERIFY(f.sent("POST", "/bookings").isEmpty());
        QVERIFY(!f.sent("GET", "/state").last().hasHeader("authorization"));
        QCOMPARE(f.store->pendingBookings().size(), 1);
        QVERIFY(!f.prefs->contains(Keys::account));
        // Removing the token from the key store is a coroutine as well, so wait for it before
        // checking that the entry is gone.
        f.settle();
        QVERIFY(!f.secure->value(f.store->tokenEntry()));
        // Signed out, the kept booking is not shown among the public state's.
        QVERIFY(!f.store->bookingById(u"offline-1"_s));

        // Another account signing in discards them, and is told what was not sent.
        f.signIn(R"({"phone":"0777999888"})");
        // A booking made under one account must not be sent under another, so it is dropped, and
        // the notice says how many entries were lost: here one.
        QVERIFY(f.store->pendingBookings().isEmpty());
        QVERIFY(f.sent("POST", "/bookings").isEmpty());
        QVERIFY(!f.store->bookingById(u"offline-1"_s));
        QCOMPARE(noticeTitles(*f.store), QStringList{u"Не отправлено"_s});
        QCOMPARE(f.store->notices().first().text(),
                 u"Вошёл другой аккаунт, поэтому не отправится то, что ждало отправки от прежнего: 1 запись."_s);
    }

    void queueOutlivingASignOutGoesToTheSameAccount()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            seedSignedIn(p, s);
            seedQueue(p, Keys::pendingBookings, {queuedBooking("offline-1", "2025-03-06T03:00:00.000Z")});
        }));
        f.server.on("GET", "/me").reply(FakeReply::json(401, obj("{}")));
        // Accepts the queued booking whenever it is sent; the test then counts the requests to
        // show that it went out exactly once.
        f.server.on("POST", "/bookings").always(FakeReply::json(obj(R"({"id":"b9"})")));
        f.sync();
        QVERIFY(!f.store->account());
        // The same phone as the seeded account's, written with the country code and spaces. Both
        // forms have to be brought to one before they are compared, or the queue would be
        // discarded as another account's.
        f.signIn(R"({"phone":"+996 555 123 456"})");
        QTRY_COMPARE(f.sent("POST", "/bookings").size(), 1);
        QTRY_VERIFY(f.store->pendingBookings().isEmpty());
        QCOMPARE(noticeTitles(*f.store), QStringList{u"Запись отправлена"_s});
    }

    void signOutDuringAPassAppliesNothing()
    {
        // A reply to a request made while signed in may hold private data, so when it arrives
        // after the sign-out it must reach neither the lists nor the cache.
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load(seedSignedIn));
        f.server.on("GET", "/state").reply(FakeReply::json(f.state).held());
        bool done = false;
        auto pass = [&]() -> QCoro::Task<void> {
            co_await f.store->sync();
            done = true;
        };
        auto t = pass();
        // Waits for the held /state reply and not for a number of requests, because a signed-in
        // pass also asks for /me.
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.store->signOut();
        f.server.releaseHeld();
        QTRY_VERIFY(done);
        QVERIFY(f.store->bookings().isEmpty());
        QVERIFY(!f.prefs->contains(Keys::stateCache));
    }

    void stateCacheOnDisk()
    {
        // With a database the cache is written on the worker thread; a sign-out right after a
        // pass must still leave no cache behind.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"prefs.sqlite3"_s);
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", "/state").always(FakeReply::json(obj(baseState)));
        server.setFallback(FakeReply::json(obj("{}")));
        // Declared before the store and therefore destroyed after it, as the store keeps only a
        // pointer to the clock.
        ManualClock clock;
        std::unique_ptr<AppStore> store = loadOnDisk(path, server.baseUrl(), &clock);
        // The cache has a file of its own beside the database.
        const auto reader = SqlitePrefs::open(path);
        // This second handle on the same database has to be told as well that the cache is kept
        // apart before it is asked for that key.
        QVERIFY(reader->keepApart({QString(Keys::stateCache)}));

        testutil::await(store->sync());
        QTRY_VERIFY(reader->contains(Keys::stateCache));
        // Compared as objects, so the order of the keys and the spacing of the saved text do not
        // matter.
        QCOMPARE(obj(reader->text(Keys::stateCache)->toUtf8()), obj(baseState));

        // Writing and removing run against each other on two threads, so one good round proves
        // little; ten rounds give a wrong order more chances to show.
        for (int i = 0; i < 10; ++i) {
            store->applySession(obj(R"({"token":"t","user":{"phone":"0555"}})"), QString());
            testutil::await(store->sync());
            // The same state as before the removal is written again.
            QTRY_VERIFY2(reader->contains(Keys::stateCache), qPrintable(QString::number(i)));
            store->signOut();
            // The removal runs after any write queued before it.
            QTRY_VERIFY(store->isIdle());
            // Checked once without retrying: when the store is idle the removal must be done, and
            // a retry would hide a write that came late.
            QVERIFY2(!reader->contains(Keys::stateCache), qPrintable(QString::number(i)));
        }
    }

    void passesCacheTheNewestState()
    {
        // Passes in quick succession leave the newest state in the cache, and a start without the
        // server reads that one.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"prefs.sqlite3"_s);
        FakeServer server;
        QVERIFY(server.start());
        // Both bookings are booked in the first state, b1 is canceled in the second, and b2 is
        // completed in the third with b1 booked again. Each state can therefore be told from the
        // other two by its statuses.
        const QList<QJsonObject> states = {obj(baseState), withBookingStatus(obj(baseState), 0, "canceled"),
                                           withBookingStatus(obj(baseState), 1, "completed")};
        int served = 0;
        server.on("GET", "/state").handle([&](const RecordedRequest&) {
            // Requests 0, 1 and 2 get the three states in turn; the index then stays at 2, so any
            // further request gets the newest state again.
            return FakeReply::json(states.at(std::min<int>(served++, int(states.size()) - 1)));
        });
        server.setFallback(FakeReply::json(obj("{}")));
        const auto open = [&] { return loadOnDisk(path, server.baseUrl()); };
        std::unique_ptr<AppStore> store = open();
        for (qsizetype i = 0; i < states.size(); ++i)
            testutil::await(store->sync());
        QCOMPARE(store->bookings().at(1).status, BookingStatus::completed);
        QTRY_VERIFY(store->isIdle());
        // Ends the first store before the file is read and opened again, so what follows depends
        // only on what is on disk.
        store.reset();

        const auto reader = SqlitePrefs::open(path);
        QVERIFY(reader->keepApart({QString(Keys::stateCache)}));
        QCOMPARE(obj(reader->text(Keys::stateCache)->toUtf8()), states.last());
        server.stop();
        store = open();
        testutil::await(store->sync());
        QVERIFY(!store->online());
        QCOMPARE(store->bookings().size(), 2);
        // Booked rules out the second state, where b1 is canceled, and completed on the next line
        // rules out the first. Only the third state gives both.
        QCOMPARE(store->bookings().at(0).status, BookingStatus::booked);
        QCOMPARE(store->bookings().at(1).status, BookingStatus::completed);
    }

    void endDuringTheNextFetchWritesNoCache()
    {
        // A state waiting to be cached is given up once the next one is being fetched: a store
        // that ends during that fetch has no older state left to write.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"prefs.sqlite3"_s);
        FakeServer server;
        QVERIFY(server.start());
        int served = 0;
        server.on("GET", "/state").handle([&](const RecordedRequest&) {
            // The first fetch succeeds and leaves a state waiting to be cached. Later ones are
            // answered late and with an error, so they leave time to end the store and bring no
            // newer state to cache.
            if (served++ == 0)
                return FakeReply::json(obj(baseState));
            return FakeReply::json(503, obj(R"({"error":"busy"})")).delayHeaders(300);
        });
        server.setFallback(FakeReply::json(obj("{}")));
        std::unique_ptr<AppStore> store = loadOnDisk(path, server.baseUrl());
        testutil::await(store->sync());
        // Makes sure that there was a state to cache; without this check the test would also pass
        // if the first fetch had failed.
        QVERIFY(store->online() && !store->salons().isEmpty());
        // Deliberately not awaited, as the store has to be disposed of while this fetch is still
        // waiting for its reply.
        store->sync();
        // The second request has reached the server, so the fetch is under way when dispose() is
        // called.
        QTRY_COMPARE(served, 2);
        store->dispose();
        QTRY_VERIFY(store->isIdle());
        store.reset();

        const auto reader = SqlitePrefs::open(path);
        QVERIFY(reader->keepApart({QString(Keys::stateCache)}));
        QVERIFY(!reader->contains(Keys::stateCache));
    }

    // ---- session ----

    void sessionReplies_data()
    {
        // In the rows that are not ok, the expected name and work mode are fillers that the test
        // does not read.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("formName");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("workMode");
        // An empty name from the server counts as no name, so the one typed in the form is used.
        // The salonRole is what turns work mode on.
        QTest::addRow("empty name keeps the form's") << R"({"token":"t","user":{"phone":"0555","name":"","salonRole":"admin"}})"
                                                     << "Азамат" << true << "Азамат" << true;
        QTest::addRow("server name wins") << R"({"token":"t","user":{"phone":"0555","name":"Server"}})" << "Form" << true
                                          << "Server" << false;
        QTest::addRow("no role: no work mode") << R"({"token":"t","user":{"phone":"0555"}})" << "" << true << ""
                                               << false;
        QTest::addRow("no token") << R"({"user":{"phone":"0555"}})" << "" << false << "" << false;
        QTest::addRow("token not text") << R"({"token":5,"user":{"phone":"0555"}})" << "" << false << "" << false;
        QTest::addRow("no user") << R"({"token":"t"})" << "" << false << "" << false;
        // needsProfile is set here to show that a reply refused for its missing phone does not
        // leave even this flag behind.
        QTest::addRow("no phone") << R"({"token":"t","user":{"name":"A","needsProfile":true}})" << "" << false << ""
                                  << false;
    }

    void sessionReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, formName);
        QFETCH(bool, ok);
        QFETCH(QString, name);
        QFETCH(bool, workMode);
        StoreFixture f;
        QVERIFY(f.load());
        // The epoch is remembered because a refused reply must not change it either; a changed
        // value would mean that the session had been touched.
        const quint64 epoch = f.store->epoch();
        bool threw = false;
        try {
            f.store->applySession(obj(reply.toUtf8()), formName);
        } catch (const JsonShapeError&) {
            threw = true;
        }
        QCOMPARE(threw, !ok);
        if (ok) {
            QCOMPARE(f.store->account()->name, name);
            QCOMPARE(f.store->workMode(), workMode);
        }
        if (!ok) {
            // Nothing of a malformed reply is applied.
            QVERIFY(!f.store->account());
            QVERIFY(!f.store->needsProfile());
            QCOMPARE(f.store->epoch(), epoch);
            return;
        }
        f.sync();
        // The new token has to be in use for requests at once, not only after a restart.
        QCOMPARE(f.sent("GET", "/state").last().header("authorization"), QByteArray("Bearer t"));
        QVERIFY(!f.prefs->text(Keys::account)->contains(u"token"));
        f.settle();
        QCOMPARE(f.secure->value(f.store->tokenEntry()), std::optional<QString>(u"t"_s));
    }

    void accessRefresh()
    {
        StoreFixture f;
        QVERIFY(f.load(seedSignedIn));
        // The reply leaves out providerId and the role, has an empty name, and gives one
        // permission as a number. These are treated differently: the empty name changes nothing,
        // while the missing place and role are cleared.
        f.me = obj(R"({"name":"","workAccess":"pending_review","permissions":{"team":true,"payroll":1}})");
        f.sync();
        const Account a = *f.store->account();
        QCOMPARE(a.name, u"Ann"_s);             // empty name keeps the old one
        QVERIFY(!a.salonId);                    // no providerId clears the home place
        QVERIFY(!a.role);                       // the role was dropped...
        QVERIFY(!a.workMode);                   // ...so work mode is off
        QCOMPARE(f.store->workAccess(), std::optional<QString>(u"pending_review"_s));
        QCOMPARE(f.store->permissions()->value(u"team"_s), true);
        // Only a JSON true grants a permission; the number 1 does not.
        QCOMPARE(f.store->permissions()->value(u"payroll"_s), false);
        const QJsonObject saved = obj(f.prefs->text(Keys::account)->toUtf8());
        // The dropped role is saved as an explicit null, so the next start does not bring the old
        // one back.
        QCOMPARE(saved.value("role"_L1), QJsonValue(QJsonValue::Null));
        QVERIFY(!saved.contains("token"_L1));
    }

    void signOutKeepsThePublicCatalogue()
    {
        // Signing out divides the data: salons, services and favourites belong to everybody or to
        // the device and stay, while everything tied to the account goes. Each part is filled
        // first, so that an empty list afterwards means something.
        StoreFixture f;
        f.state = obj(baseState);
        f.state.insert(u"payrolls"_s, json(R"([{"id":"pay1"}])"));
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            seedSignedIn(p, s);
            p.setTextList(Keys::favorites, {u"p2"_s});
            p.setText(Keys::branch, u"p1"_s);
            p.setText(Keys::chatDrafts, u"{}"_s);
        }));
        f.sync();
        f.store->postNotice(AppNotice(NoticeKind::info, u"i"_s, u"t"_s, u"x"_s));
        f.store->signOut();
        QVERIFY(!f.store->account());
        QCOMPARE(f.store->salons().size(), 2);
        QCOMPARE(f.store->services().size(), 2);
        QCOMPARE(f.store->favorites(), QSet<QString>({u"p2"_s}));
        QVERIFY(f.store->bookings().isEmpty());
        QVERIFY(f.store->payrolls().isEmpty());
        QVERIFY(f.store->notices().isEmpty());
        QVERIFY(!f.store->platformMe());
        // These four keys would carry the former user's data to the next one. The favourites key
        // is left out of the list because it is kept.
        for (auto key : {Keys::stateCache, Keys::account, Keys::branch, Keys::chatDrafts})
            QVERIFY2(!f.prefs->contains(key), key.data());
        f.sync();
        QVERIFY(!f.sent("GET", "/state").last().hasHeader("authorization"));
    }

    // ---- notices ----

    void noticeQueueTimes()
    {
        // Three notices posted at one moment are shown one after another, 6000 ms each, with the
        // time of the next one starting when the previous one leaves.
        StoreFixture f;
        QVERIFY(f.load());
        for (const char16_t* t : {u"one", u"two", u"three"})
            f.store->postNotice(AppNotice(NoticeKind::info, u"i"_s, QString::fromUtf16(t), QString()));
        QCOMPARE(f.store->notice()->title(), u"one"_s);
        f.clock.advance(2000);
        f.store->dismissNotice();
        QCOMPARE(f.store->notice()->title(), u"two"_s);
        // With the dismissed notice's timer still running, the second one would leave after 4000
        // ms, which is what remained of 6000 after 2000. It must last 5999 ms more and leave at
        // the next millisecond.
        f.clock.advance(5999);
        QCOMPARE(f.store->notice()->title(), u"two"_s); // a full 6 seconds after the dismissal
        f.clock.advance(1);
        QCOMPARE(f.store->notice()->title(), u"three"_s);
        f.clock.advance(6000);
        QVERIFY(!f.store->notice());
        // With no notice left there is nothing to time, so no timer may remain.
        QCOMPARE(f.clock.activeTimers(), 0);
    }

    void serverNotices_data()
    {
        // A missing seen list marks the first run for this user, which is not the same as an
        // existing but empty list. Only on a first run does the age of a notice count.
        QTest::addColumn<bool>("seenListExists");
        QTest::addColumn<QStringList>("shown");
        // Reply order: newest first; shown oldest first.
        QTest::addRow("first run skips notices older than a day") << false << QStringList{u"hour old"_s};
        QTest::addRow("empty seen list shows everything") << true
                                                           << QStringList{u"day and hour old"_s, u"hour old"_s};
    }

    void serverNotices()
    {
        QFETCH(bool, seenListExists);
        QFETCH(QStringList, shown);
        StoreFixture f;
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore& s) {
            seedSignedIn(p, s);
            if (seenListExists)
                p.setTextList(u"ulvo.notices.seen.996555123456"_s, {});
        }));
        // now: 2025-03-05 10:00 local = 04:00Z
        f.server.on("GET", "/v2/me/notices").always(FakeReply::json(json(R"([
            {"id":"n2","kind":"booked","title":"hour old","at":"2025-03-05T03:00:00Z"},
            {"id":17,"title":"day and hour old","at":"2025-03-04T03:00:00Z"}])")));
        // At 04:00 UTC the first notice is one hour old and the second 25 hours, just over a day,
        // so a first run shows only the first.
        testutil::await(f.store->loadNotices());
        QCOMPARE(noticeTitles(*f.store), shown);
        // The skipped notice is recorded as well, or it would turn up at the next fetch, when the
        // list exists. The id 17 comes as a number and is saved as text.
        QCOMPARE(f.prefs->textList(u"ulvo.notices.seen.996555123456"_s),
                 std::optional<QStringList>(QStringList{u"n2"_s, u"17"_s}));
        // The list of the client's notices holds both, whatever was shown as a new notice.
        QCOMPARE(f.store->clientNotices().size(), 2);

        // Seen ones are not shown again.
        testutil::await(f.store->loadNotices());
        QCOMPARE(noticeTitles(*f.store), shown);
    }

    void serverNoticeKinds_data()
    {
        // An unknown or absent kind must still be shown, as plain information with the ordinary
        // icon.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("noticeKind");
        QTest::addColumn<QString>("icon");
        QTest::addRow("canceled") << "canceled" << int(NoticeKind::warning) << "event_busy";
        QTest::addRow("booked") << "booked" << int(NoticeKind::success) << "event_available";
        QTest::addRow("move") << "move" << int(NoticeKind::info) << "update";
        QTest::addRow("other") << "promo" << int(NoticeKind::info) << "event_available";
        QTest::addRow("absent") << "" << int(NoticeKind::info) << "event_available";
    }

    void serverNoticeKinds()
    {
        QFETCH(QString, kind);
        QFETCH(int, noticeKind);
        QFETCH(QString, icon);
        StoreFixture f;
        QVERIFY(f.load(seedSignedIn));
        // One minute before the fixture's time. The user has no seen list yet, so an older date
        // could be skipped as more than a day old.
        QJsonObject n{{u"id"_s, u"n1"_s}, {u"title"_s, u"T"_s}, {u"at"_s, u"2025-03-05T03:59:00Z"_s}};
        if (!kind.isEmpty())
            n.insert(u"kind"_s, kind);
        f.server.on("GET", "/v2/me/notices").always(FakeReply::json(QJsonArray{n}));
        testutil::await(f.store->loadNotices());
        QCOMPARE(int(f.store->notice()->kind()), noticeKind);
        QCOMPARE(f.store->notice()->icon(), icon);
    }

    void onlyRecordedNoticesAreShown()
    {
        StoreFixture f;
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            // The seen list exists but is empty, so this is not a first run and all 250 notices,
            // which have no time, are candidates.
            seedSignedIn(p, s);
            p.setTextList(u"ulvo.notices.seen.996555123456"_s, {});
        }));
        QJsonArray list;
        for (int i = 0; i < 250; ++i)
            list.append(QJsonObject{{u"id"_s, QString::number(i)}, {u"title"_s, QString::number(i)}});
        f.server.on("GET", "/v2/me/notices").always(FakeReply::json(list));
        testutil::await(f.store->loadNotices());
        // The seen list holds 200 ids. Showing all 250 would leave 50 unrecorded, and those would
        // count as new at each later fetch; so only as many are shown as can be recorded.
        QCOMPARE(f.store->notices().size(), 200);
        QCOMPARE(f.prefs->textList(u"ulvo.notices.seen.996555123456"_s)->size(), 200);
        testutil::await(f.store->loadNotices());
        QCOMPARE(f.store->notices().size(), 200); // the 50 beyond the window do not come back
    }

    void noticesPerUserAndJoined()
    {
        StoreFixture f;
        QVERIFY(f.load());
        testutil::await(f.store->loadNotices());
        QCOMPARE(f.sent("GET", "/v2/me/notices").size(), 0); // signed out: no request

        // The sign-in may cause requests of its own, so they are cleared before the requests of
        // the two calls are counted.
        f.signIn(R"({"phone":"0555123456"})");
        f.server.clearRequests();
        f.server.on("GET", "/v2/me/notices").reply(FakeReply::json(json(R"([{"id":"a"}])")).held());
        int done = 0;
        auto call = [&]() -> QCoro::Task<void> {
            co_await f.store->loadNotices();
            ++done;
        };
        auto one = call();
        // The second call starts while the first one's reply is held. It must wait for that reply
        // and not send a request of its own: two calls finish, one request is made.
        auto two = call();
        QVERIFY(f.server.waitForRequests(1));
        f.server.releaseHeld();
        QTRY_COMPARE(done, 2);
        QCOMPARE(f.sent("GET", "/v2/me/notices").size(), 1);
        // The key of the seen list contains the user's number, so each account has its own list
        // and no other number gets one here.
        QVERIFY(f.prefs->textList(u"ulvo.notices.seen.996555123456"_s));
        QVERIFY(!f.prefs->textList(u"ulvo.notices.seen.996777000111"_s));
    }

    // ---- bookings and queues ----

    void bookingOutcomes_data()
    {
        // What decides is whether the server gave a verdict. A 4xx reply is a refusal and nothing
        // is queued; a dropped connection or a 503 is no verdict, so the booking is queued to be
        // sent later.
        QTest::addColumn<int>("mode"); // 0 accepted, 1 refused with code, 2 refused without, 3 offline, 4 accepted, sync fails, 5 empty 204, 6 503
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("queued");
        QTest::addRow("accepted") << 0 << int(SubmitResult::confirmed) << "" << 0;
        QTest::addRow("refused with a code") << 1 << int(SubmitResult::rejected) << "slot_busy" << 0;
        QTest::addRow("refused without a code") << 2 << int(SubmitResult::rejected) << "" << 0;
        QTest::addRow("offline") << 3 << int(SubmitResult::offline) << "" << 1;
        QTest::addRow("an empty 2xx reply is accepted") << 5 << int(SubmitResult::confirmed) << "" << 0;
        QTest::addRow("a server error queues it") << 6 << int(SubmitResult::offline) << "" << 1;
        // Once accepted, the booking stays confirmed though the following fetch fails. Queuing it
        // here would book it a second time.
        QTest::addRow("accepted, then the sync fails") << 4 << int(SubmitResult::confirmed) << "" << 0;
    }

    void bookingOutcomes()
    {
        QFETCH(int, mode);
        QFETCH(int, result);
        QFETCH(QString, code);
        QFETCH(int, queued);
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load(seedSignedIn));
        f.sync();
        auto& route = f.server.on("POST", "/bookings");
        switch (mode) {
        case 0: route.always(FakeReply::json(obj(R"({"id":"b9"})"))); break;
        case 1: route.always(FakeReply::json(409, obj(R"({"error":"slot_busy"})"))); break;
        case 2: route.always(FakeReply::empty(400)); break;
        case 3: route.always(FakeReply::dropConnection()); break;
        case 4:
            route.always(FakeReply::json(obj(R"({"id":"b9"})")));
            // Replaces the state reply only now, after the first pass has succeeded, so that just
            // the fetch following the booking fails.
            f.server.on("GET", "/state").always(FakeReply::raw(500, "<html/>"));
            break;
        case 5: route.always(FakeReply::empty(204)); break;
        case 6: route.always(FakeReply::json(503, obj(R"({"error":"maintenance"})"))); break;
        }
        BookingOrder order;
        order.services = {f.store->services().first()};
        order.clientName = u"Ann"_s;
        order.clientPhone = u"0555123456"_s;
        order.salonId = u"p1"_s;
        order.salonName = u"Ulvo Beauty"_s;
        // Local time; the request is expected to carry 03:00 UTC for these 09:00.
        order.start = QDateTime(QDate(2025, 3, 6), QTime(9, 0));
        order.together = true;
        const BookResult r = testutil::await(f.store->bookingOps().book(order));
        QCOMPARE(int(r.result), result);
        QCOMPARE(r.code.value_or(QString()), code);
        QCOMPARE(f.store->pendingBookings().size(), queued);

        // The body is the same in every mode, because it is made before the server's answer is
        // known.
        const QJsonObject sent = f.sent("POST", "/bookings").first().json.toObject();
        QCOMPARE(sent.value("plan"_L1), QJsonValue(true));
        QCOMPARE(sent.value("together"_L1), QJsonValue(true));
        QCOMPARE(sent.value("startAt"_L1), QJsonValue(u"2025-03-06T03:00:00.000Z"_s));
        QCOMPARE(sent.value("status"_L1), QJsonValue(u"pendingApproval"_s));
        QCOMPARE(sent.value("worker"_L1), QJsonValue(QJsonValue::Null));

        if (queued) {
            const QJsonObject entry = f.store->pendingBookings().first();
            QVERIFY(entry.value("localId"_L1).toString().startsWith(u"offline-"));
            // "plan" belongs to the request and not to the queued entry; the replay adds it again
            // when the entry is sent.
            QVERIFY(!entry.contains("plan"_L1));
            QCOMPARE(entry.value("together"_L1), QJsonValue(true));
            QCOMPARE(entry.value("salonName"_L1), QJsonValue(u"Ulvo Beauty"_s));
            // The queued booking is listed after the fetched ones under its local id, so the user
            // sees it before the server knows of it.
            const Booking& shown = f.store->bookings().last();
            QCOMPARE(shown.id, entry.value("localId"_L1).toString());
            QCOMPARE(shown.status, BookingStatus::pendingApproval);
        }
    }

    void replayingQueuedBookings_data()
    {
        QTest::addColumn<QByteArray>("refusal"); // empty: accepted
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addRow("accepted") << QByteArray() << "Booking sent" << "Ulvo Beauty, 06.03 09:00";
        QTest::addRow("slot busy") << QByteArray(R"({"error":"slot_busy"})") << "Booking failed: Ulvo Beauty, 06.03 09:00"
                                   << "The time was taken while you were offline. Please pick another time.";
        // A refusal without a code is reported like slot_busy; a code other than that gets the
        // more general text.
        QTest::addRow("no code") << QByteArray("{}") << "Booking failed: Ulvo Beauty, 06.03 09:00"
                                 << "The time was taken while you were offline. Please pick another time.";
        QTest::addRow("other code") << QByteArray(R"({"error":"closed"})") << "Booking failed: Ulvo Beauty, 06.03 09:00"
                                    << "The server did not accept the booking. Please pick another time.";
    }

    void replayingQueuedBookings()
    {
        QFETCH(QByteArray, refusal);
        QFETCH(QString, title);
        QFETCH(QString, text);
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            seedSignedIn(p, s);
            // Sets the language before the load, so that the notices made during the first pass
            // already have the English texts expected here.
            p.setText(Keys::language, u"en"_s);
            seedQueue(p, Keys::pendingBookings, {queuedBooking("offline-1", "2025-03-06T03:00:00.000Z")});
        }));
        if (refusal.isEmpty())
            f.server.on("POST", "/bookings").always(FakeReply::json(obj(R"({"id":"b9"})")));
        else
            f.server.on("POST", "/bookings").always(FakeReply::raw(409, refusal, "application/json"));
        f.sync();
        // The entry leaves the queue when it is refused too. Keeping it would send it again on
        // each pass and repeat the notice.
        QVERIFY(f.store->pendingBookings().isEmpty());
        QCOMPARE(noticeTitles(*f.store), QStringList{title});
        QCOMPARE(f.store->notice()->text(), text);
        const QJsonObject body = f.sent("POST", "/bookings").first().json.toObject();
        // The local id and the salon's name serve only the app, for listing the booking and for
        // the text of the notice, so they are taken out before sending.
        QVERIFY(!body.contains("localId"_L1) && !body.contains("salonName"_L1));
        QCOMPARE(body.value("plan"_L1), QJsonValue(true));
        QCOMPARE(body.value("together"_L1), QJsonValue(false));
        // The fetched state replaces the local booking.
        for (const Booking& b : f.store->bookings())
            QVERIFY(!b.id.startsWith(u"offline-"));
    }

    void replayStopsAtTheFirstUnreachableBooking()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            seedSignedIn(p, s);
            seedQueue(p, Keys::pendingBookings,
                      {queuedBooking("offline-1", "2025-03-06T03:00:00.000Z"),
                       queuedBooking("offline-2", "2025-03-06T04:00:00.000Z"),
                       queuedBooking("offline-3", "2025-03-06T05:00:00.000Z")});
        }));
        // The first booking is accepted; the connection is dropped for every later one.
        f.server.on("POST", "/bookings")
            .reply(FakeReply::json(obj(R"({"id":"b7"})")))
            .always(FakeReply::dropConnection());
        f.sync();
        QStringList left;
        for (const QJsonObject& e : f.store->pendingBookings())
            left << e.value("localId"_L1).toString();
        // The first entry is gone, while the second, which could not be sent, and the third behind
        // it stay in their old order for the next pass.
        QCOMPARE(left, (QStringList{u"offline-2"_s, u"offline-3"_s}));
        // Still shown while queued.
        QCOMPARE(std::count_if(f.store->bookings().begin(), f.store->bookings().end(),
                               [](const Booking& b) { return b.id.startsWith(u"offline-"); }),
                 2);
    }

    void queuedActions()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load(seedSignedIn));
        f.sync();
        f.store->queueAction(obj(R"({"kind":"status","id":"status-1","bookingId":"b1","body":{"status":"inProgress"}})"));
        f.store->queueAction(obj(R"({"kind":"message","id":"local-1","salonId":"p1","body":{"text":"a"}})"));
        f.store->queueAction(obj(R"({"kind":"status","id":"status-2","bookingId":"b2","body":{"status":"canceled"}})"));
        f.store->queueAction(obj(R"({"kind":"status","id":"status-3","bookingId":"b1","body":{"status":"completed"}})"));
        f.store->queueAction(obj(R"({"kind":"message","id":"local-2","salonId":"p1","body":{"text":"b"}})"));
        QStringList ids;
        for (const QJsonObject& a : f.store->pendingActions())
            ids << a.value("id"_L1).toString();
        // The later status of b1 replaces the earlier one and takes its place at the end: status-1
        // is gone and status-3 stands after status-2. Messages are not merged, so both stay, each
        // in its turn.
        QCOMPARE(ids, (QStringList{u"local-1"_s, u"status-2"_s, u"status-3"_s, u"local-2"_s}));
        QCOMPARE(f.store->notice()->title(), u"Нет интернета"_s);

        f.server.on("PATCH", "/bookings/b2").always(FakeReply::json(409, obj("{}")));
        f.server.on("PATCH", "/bookings/b1").always(FakeReply::json(obj("{}")));
        // The first message is refused and the second accepted, which shows that a refusal does
        // not hold up the actions behind it.
        f.server.on("POST", "/chats/p1/messages").reply(FakeReply::json(400, obj("{}"))).always(FakeReply::json(obj("{}")));
        const int before = f.store->notices().size();
        f.sync();
        QVERIFY(f.store->pendingActions().isEmpty());
        // Only the refused status change is reported; the refused message goes quietly.
        QCOMPARE(f.store->notices().size(), before + 1);
        QCOMPARE(f.store->notices().last().title(), u"Изменение записи не прошло"_s);
        // Even the first request for b1 carries the final status, so the replaced inProgress was
        // not sent.
        QCOMPARE(f.sent("PATCH", "/bookings/b1").first().json, json(R"({"status":"completed"})"));
    }

    void statusOfAQueuedBooking()
    {
        StoreFixture f;
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore& s) {
            seedSignedIn(p, s);
            seedQueue(p, Keys::pendingBookings,
                      {queuedBooking("offline-1", "2025-03-06T03:00:00.000Z"),
                       queuedBooking("offline-2", "2025-03-06T04:00:00.000Z")});
        }));
        // The bookings have to stay in the queue during the pass, so the server must not be
        // reachable for them.
        f.server.on("POST", "/bookings").always(FakeReply::dropConnection());
        f.sync();
        // The server does not know a queued booking, so its change is made in the queue itself: a
        // new status is written into the entry, and a cancellation removes the entry.
        QVERIFY(f.store->changeQueuedBooking(u"offline-1"_s, BookingStatus::booked));
        QVERIFY(f.store->changeQueuedBooking(u"offline-2"_s, BookingStatus::canceled));
        // b1 is not in the queue, and false tells the caller that nothing was changed here.
        QVERIFY(!f.store->changeQueuedBooking(u"b1"_s, BookingStatus::canceled));
        const QList<QJsonObject> queue = f.store->pendingBookings();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first().value("status"_L1), QJsonValue(u"booked"_s));
        QCOMPARE(f.store->bookings().size(), 1);
        QCOMPARE(f.store->bookings().first().status, BookingStatus::booked);
        // A local id means nothing to the server, so no status request may be sent for it.
        QVERIFY(f.sent("PATCH", "/bookings/offline-1").isEmpty());
    }

    void whenText()
    {
        // Shows day, month and local time. The second case crosses midnight and the year: 20:30
        // UTC on the last of December plus six hours is 02:30 on the first of January.
        QCOMPARE(AppStore::whenText(u"2025-03-05T03:00:00.000Z"_s), u"05.03 09:00"_s);
        QCOMPARE(AppStore::whenText(u"2025-12-31T20:30:00.000Z"_s), u"01.01 02:30"_s);
    }
};

// Runs the tests with a core application only, which gives the event loop that the network and the
// timers need but no GUI. The class with Q_OBJECT is defined in a source file, so the moc output
// has to be included after it.
QTEST_GUILESS_MAIN(TestAppStore)
#include "test_app_store.moc"
