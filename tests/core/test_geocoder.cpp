/*
 * Drives the geocoder through its static parsers, directly, and through a store, with a local fake
 * HTTP server in place of the real service and a manual clock in place of real time. Replies are
 * scripted first, then asks are started as coroutine tasks, and a test moves the clock or releases
 * a held reply to decide when each ask may go on. What came back is checked together with what the
 * server recorded, since a null result alone does not tell whether a request was sent. The rules
 * covered are one shared turn for both kinds of ask, a second of spacing, replacement of waiting
 * asks, time limits, pauses after a refusal, and reuse of recent answers.
 */
#include "core/geocoder.h"
#include "core/store_keys.h"

#include "store_fixture.h"
#include "support/fake_server.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <vector>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// The shape of a real jsonv2 reverse reply.
const char* const bishkekReply = R"({"place_id": 123, "licence": "Data © OpenStreetMap contributors, ODbL 1.0",
  "osm_type": "way", "lat": "42.8746", "lon": "74.5698", "category": "building", "type": "yes",
  "display_name": "5, улица Ленина, Ленинский район, город Бишкек, Кыргызстан",
  "address": {"house_number": "5", "road": "улица Ленина", "city_district": "Ленинский район",
              "city": "город Бишкек", "ISO3166-2-lvl4": "KG-GB", "postcode": "720000",
              "country": "Кыргызстан", "country_code": "kg"},
  "boundingbox": ["42.87", "42.88", "74.56", "74.57"]})";

// The coordinates are texts with trailing zeros, as readPosition expects them; they must come out
// equal to the number literals 42.87 and 74.59.
const char* const searchReply = R"([{"place_id": 9, "lat": "42.8700000", "lon": "74.5900000",
  "display_name": "Бишкек", "class": "place", "type": "city", "importance": 0.7}])";

// A geocoding service answering both kinds of ask, the first reverse answer held back or not.
bool startAnswering(FakeServer& geo, bool holdFirst = false)
{
    // Callers wrap this in QVERIFY, so a server that cannot start ends the test before any ask is
    // made.
    if (!geo.start())
        return false;
    // A one-time reply is used up before the standing one below, so only the first reverse ask
    // hangs until releaseHeld(); later ones are answered at once.
    if (holdFirst)
        geo.on("GET", "/reverse").reply(FakeReply::json(json(bishkekReply)).held());
    geo.on("GET", "/reverse").always(FakeReply::json(json(bishkekReply)));
    geo.on("GET", "/search").always(FakeReply::json(json(searchReply)));
    return true;
}

// Joins the three fields so that one comparison checks them all and a failure shows them together.
// A missing address gives "null", which stays distinct from an address whose fields are all empty,
// "||".
QString addressText(const std::optional<GeoAddress>& a)
{
    return a ? a->city + u'|' + a->district + u'|' + a->street : u"null"_s;
}

} // namespace

// QtTest runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. The tests that send requests build their own server, clock and geocoder or
// store, so spacing, pauses and kept answers do not leak from one row into the next.
class TestGeocoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tidyStreet_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("street");
        QTest::addRow("word first") << "улица Ленина" << "ул. Ленина";
        // The kind of street moves to the front in its short form wherever it stood, so both word
        // orders give the same text.
        QTest::addRow("word last") << "Ленина улица" << "ул. Ленина";
        QTest::addRow("avenue") << "проспект Чуй" << "пр. Чуй";
        QTest::addRow("lane last") << "Тихий переулок" << "пер. Тихий";
        QTest::addRow("boulevard") << "бульвар Эркиндик" << "бул. Эркиндик";
        QTest::addRow("bare name") << "Ленина" << "Ленина";
        // Matching is case-sensitive: a capitalised kind word is left as it is.
        QTest::addRow("capital letter is another word") << "Улица Ленина" << "Улица Ленина";
        // The kind word counts only when a space parts it from the name.
        QTest::addRow("inside a word") << "улицаЛенина" << "улицаЛенина";
        // Both "проспект" and "улица" could match here. "улица" wins although it stands last, so
        // the order in which kinds are tried decides, not their position; and only one is
        // replaced, so "проспект" stays in full.
        QTest::addRow("the first word that matches decides") << "проспект Мира улица" << "ул. проспект Мира";
    }

    void tidyStreet()
    {
        QFETCH(QString, road);
        QFETCH(QString, street);
        QCOMPARE(Geocoder::tidyStreet(road), street);
    }

    void readAddress_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        // Three steps show in one row: "город" and "район" are cut from the names, the street is
        // shortened as in tidyStreet, and the house number follows after a comma.
        QTest::addRow("full") << QByteArray(bishkekReply) << "Бишкек|Ленинский|ул. Ленина, 5";
        // With no road the number becomes the whole street text, without a leading comma. The town
        // stands in for the city and loses its "г." prefix.
        QTest::addRow("number alone") << QByteArray(R"({"address":{"house_number":"12","town":"г. Ош"}})") << "Ош||12";
        QTest::addRow("village, suburb") << QByteArray(R"({"address":{"village":"село Арашан","suburb":"Центр"}})")
                                         << "Арашан|Центр|";
        // An empty text counts as absent, so the search moves on to the next key: from road to
        // pedestrian and from city to town.
        QTest::addRow("empty texts are skipped") << QByteArray(R"({"address":{"road":"","pedestrian":"Ала-Тоо","city":"","town":"Каракол"}})")
                                                 << "Каракол||Ала-Тоо";
        QTest::addRow("null values are skipped") << QByteArray(R"({"address":{"road":null,"neighbourhood":"Джал"}})")
                                                 << "||Джал";
        // An object without an address gives no address at all, rather than one with empty fields.
        QTest::addRow("nothing found") << QByteArray(R"({"error":"Unable to geocode"})") << "null";
        QTest::addRow("address not an object") << QByteArray(R"({"address":"x"})") << "null";
        // Unlike null or an empty text, a value of the wrong type met while looking for a match
        // rejects the whole reply. The next row shows the limit of this: once road has matched,
        // pedestrian is not read, so its type does not matter.
        QTest::addRow("a number before a match") << QByteArray(R"({"address":{"road":5,"pedestrian":"x"}})") << "null";
        QTest::addRow("a number after a match is not looked at")
            << QByteArray(R"({"address":{"road":"x","pedestrian":5}})") << "||x";
        QTest::addRow("a list") << QByteArray("[]") << "null";
    }

    void readAddress()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        QCOMPARE(addressText(Geocoder::readAddress(json(reply))), expected);
    }

    void readPosition_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");
        QTest::addRow("first match") << QByteArray(searchReply) << true;
        QTest::addRow("no match") << QByteArray("[]") << false;
        // Coordinates are accepted as JSON texts only; real numbers in the same places count as no
        // match.
        QTest::addRow("numbers instead of texts") << QByteArray(R"([{"lat":42.8,"lon":74.5}])") << false;
        QTest::addRow("not a number") << QByteArray(R"([{"lat":"north","lon":"74.5"}])") << false;
        QTest::addRow("not a list") << QByteArray(R"({"lat":"42","lon":"74"})") << false;
        QTest::addRow("element not an object") << QByteArray("[1]") << false;
    }

    void readPosition()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);
        const auto p = Geocoder::readPosition(json(reply));
        // Must come before the dereference below: QCOMPARE returns from the test on a mismatch, so
        // *p is reached only when there is a value.
        QCOMPARE(p.has_value(), found);
        if (found)
            QCOMPARE(*p, (GeoPoint{42.87, 74.59}));
    }

    // Through the store: its own client, its own base address, never the token.
    void requestsThroughTheStore()
    {
        FakeServer geo;
        QVERIFY(geo.start());
        // The cookie is offered on every reverse reply, so the later requests would carry it if
        // the client kept cookies.
        geo.on("GET", "/reverse").always(FakeReply::json(json(bishkekReply)).withHeader("set-cookie", "s=1"));
        // A usable body under a 404 status, to show that the body alone decides here.
        geo.on("GET", "/search").always(FakeReply::json(404, json(searchReply)));
        StoreFixture f;
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) { p.setText(Keys::geocoderBase, geo.baseUrl()); }));
        f.signIn();
        // Makes sure that a token exists; otherwise the check for a missing authorization header
        // would pass for the wrong reason.
        QVERIFY(f.store->api().token());

        const auto address = testutil::await(f.store->reverseGeocode(42, 74.5));
        QCOMPARE(addressText(address), u"Бишкек|Ленинский|ул. Ленина, 5"_s);
        // Lets the spacing after the first reply pass. The manual clock does not move by itself,
        // so without this the next ask would keep waiting for its turn.
        f.clock.advance(1000);
        // The status is not looked at.
        const auto point = testutil::await(f.store->geocode(u"Чуй 1+2 & 50% #3"_s));
        QCOMPARE(point, std::optional<GeoPoint>(GeoPoint{42.87, 74.59}));
        f.clock.advance(1000);
        // The longitude differs from the first ask, because the same place again would be answered
        // from the kept answers and no third request would be recorded.
        testutil::await(f.store->reverseGeocode(42, 74.6)); // a cookie was offered: none goes back

        const QList<RecordedRequest> sent = geo.requests();
        QCOMPARE(sent.size(), 3);
        const RecordedRequest& r = sent.first();
        // Compares the undecoded target, which pins the order of the parameters and the six
        // decimals: 42 goes out as 42.000000.
        QCOMPARE(r.rawTarget, QByteArray("/reverse?lat=42.000000&lon=74.500000&format=jsonv2&accept-language=ru"));
        const RecordedRequest& s = sent.at(1);
        // The space, +, &, % and # in this text all have a meaning in a URL. Getting the same text
        // back shows that they were escaped and did not split or cut the query.
        QCOMPARE(s.queryValue(u"q"_s), u"Чуй 1+2 & 50% #3"_s);
        QCOMPARE(s.queryValue(u"format"_s), u"json"_s);
        QCOMPARE(s.queryValue(u"limit"_s), u"1"_s);
        for (const RecordedRequest& any : sent) {
            QCOMPARE(any.header("user-agent"), QByteArray("Ulvo/1.0 (jor.kestravon)"));
            QVERIFY(!any.hasHeader("authorization"));
            QVERIFY(!any.hasHeader("cookie"));
        }
        // Nothing of it went to the API server.
        QVERIFY(f.sent("GET", "/reverse").isEmpty());
    }

    void failuresGiveNull_data()
    {
        QTest::addColumn<QByteArray>("reply"); // a StoreFixture::scripted cell
        // The rows cover a body that is not JSON, no body, a broken connection, and valid JSON
        // that is neither an object nor a list. Each must end as an empty result for both kinds of
        // ask.
        QTest::addRow("html") << QByteArray("html 200");
        QTest::addRow("empty body") << QByteArray("200");
        QTest::addRow("no connection") << QByteArray("drop");
        QTest::addRow("a bare scalar") << QByteArray("200 5");
    }

    void failuresGiveNull()
    {
        QFETCH(QByteArray, reply);
        FakeServer geo;
        QVERIFY(geo.start());
        geo.on("GET", "/reverse").always(StoreFixture::scripted(reply));
        geo.on("GET", "/search").always(StoreFixture::scripted(reply));
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());
        QVERIFY(!testutil::await(g.reverse(1, 2)));
        // A failed request uses up the turn like a good one, so the search may start only after
        // another second.
        clock.advance(1000);
        QVERIFY(!testutil::await(g.search(u"x"_s)));
    }

    void insecureBaseSendsNothing()
    {
        // Plain http to a named host is turned down, while the other tests use the fake server's
        // own base address without trouble. The second base has a loopback host but a scheme that
        // is not accepted, so a local address alone is not enough.
        ManualClock clock;
        Geocoder g(clock, u"http://geo.example"_s);
        QVERIFY(!testutil::await(g.reverse(1, 2)));
        g.setBaseUrl(u"ftp://127.0.0.1"_s);
        QVERIFY(!testutil::await(g.search(u"x"_s)));
        QCOMPARE(Geocoder::defaultBaseUrl().left(8), u"https://"_s);
    }

    void limitsCoverTheWholeExchange_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("limitMs");
        QTest::addRow("reverse: 8 s") << true << 8000;
        QTest::addRow("search: 6 s") << false << 6000;
    }

    void limitsCoverTheWholeExchange()
    {
        QFETCH(bool, reverse);
        QFETCH(int, limitMs);
        FakeServer geo;
        QVERIFY(geo.start());
        // The reply is held past the limit.
        const FakeReply slow = FakeReply::json(json(reverse ? bishkekReply : searchReply)).held();
        // Both routes get the slow reply, but a row makes only one kind of ask, so the other route
        // stays unused.
        geo.on("GET", "/reverse").reply(slow);
        geo.on("GET", "/search").reply(slow);
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());
        // Only one of the two tasks is real in a row; the other is an empty placeholder that lets
        // both have a fixed type. Check and await only the one chosen by the flag.
        auto task = reverse ? g.reverse(1, 2) : QCoro::Task<std::optional<GeoAddress>>();
        auto search = reverse ? QCoro::Task<std::optional<GeoPoint>>() : g.search(u"x"_s);
        // The request has to be under way before the clock moves, so that the time advanced below
        // counts against the exchange.
        QVERIFY(geo.waitForRequests(1));
        // Stops one millisecond short, at 7999 for reverse or 5999 for search. The short real wait
        // then lets the event loop deliver an early timeout, if there were one, before the task is
        // checked.
        clock.advance(limitMs - 1);
        QTest::qWait(20);
        QVERIFY(reverse ? !task.isReady() : !search.isReady());
        // Reaches the limit exactly. The reply is still held, so only the limit can end the task.
        clock.advance(1);
        if (reverse)
            QVERIFY(!testutil::await(std::move(task)));
        else
            QVERIFY(!testutil::await(std::move(search)));
        geo.releaseHeld();
    }

    // One request at a time, one per second, and the newest waiting ask wins.
    void oneAtATimeNewestWins()
    {
        FakeServer geo;
        QVERIFY(geo.start());
        // Holding the first reply keeps the turn taken while the other two asks are made.
        geo.on("GET", "/reverse").reply(FakeReply::json(json(bishkekReply)).held()).always(FakeReply::json(json(bishkekReply)));
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());

        auto first = g.reverse(1, 1);
        // Once its request has arrived, the first ask is running rather than waiting, so the asks
        // below cannot replace it.
        QVERIFY(geo.waitForRequests(1));
        auto overtaken = g.reverse(2, 2);
        auto newest = g.reverse(3, 3);
        QVERIFY(!testutil::await(std::move(overtaken))); // replaced while it waited
        QCOMPARE(geo.count(), 1);

        geo.releaseHeld();
        QVERIFY(testutil::await(std::move(first)));
        // The first started less than a second ago: the next one waits for the clock.
        QTest::qWait(50);
        // Real time has passed but the manual clock has not moved, so the count must still be one.
        QCOMPARE(geo.count(), 1);
        clock.advance(1000);
        QVERIFY(testutil::await(std::move(newest)));
        QCOMPARE(geo.count(), 2);
        // The second request carries the coordinates of the newest ask, which shows that the
        // overtaken one was dropped and not merely delayed.
        QCOMPARE(geo.requests().last().queryValue(u"lat"_s), u"3.000000"_s);
    }

    // Asks made in one turn of the event loop, several of one kind: each waits in its own place,
    // the newest waiting ask of a kind wins, and nothing is resumed twice.
    void overlappingAsksInOneTurn_data()
    {
        QTest::addColumn<QString>("kinds");    // r: reverse, s: search, in the order asked
        QTest::addColumn<QString>("answered"); // per ask: + answered, - replaced
        // Ask 0 finds the turn free and is sent. Ask 1 waits, is replaced by 2, and 2 by 3, which
        // leaves 0 and 3 answered.
        QTest::addRow("four reverse") << u"rrrr"_s << u"+--+"_s;
        QTest::addRow("eight reverse") << u"rrrrrrrr"_s << u"+------+"_s;
        // Each kind has its own waiting place. Reverse 0 is sent; search 1 gives way to 3 and 3 to
        // 5, while reverse 2 gives way to 4. So 0, 4 and 5 are answered.
        QTest::addRow("interleaved") << u"rsrsrs"_s << u"+---++"_s;
        // Search 0 is sent and search 1 is the only one of its kind waiting, so it survives;
        // reverse 2 is replaced by 3.
        QTest::addRow("search first") << u"ssrr"_s << u"++-+"_s;
    }
    void overlappingAsksInOneTurn()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, answered);
        FakeServer geo;
        QVERIFY(startAnswering(geo));
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());
        // An entry stays empty until its ask ends, then says whether there was an answer.
        std::vector<std::optional<bool>> got(kinds.size());
        int ended = 0;
        // The captures live in this lambda object, not in the coroutine it starts, so it must
        // outlive every task. It is declared before the vector of tasks and is therefore destroyed
        // after it. The index is a parameter, so each coroutine holds its own copy.
        const auto ask = [&](int i) -> QCoro::Task<void> {
            if (kinds.at(i) == u'r') {
                // Different coordinates for each ask, and different texts for the searches, keep
                // an earlier answer from being reused, so every answered ask costs one request.
                QCoro::Task<std::optional<GeoAddress>> asking = g.reverse(i, i);
                const auto a = co_await std::move(asking);
                got[i] = a.has_value();
            } else {
                QCoro::Task<std::optional<GeoPoint>> asking = g.search(u"place "_s + QString::number(i));
                const auto p = co_await std::move(asking);
                got[i] = p.has_value();
            }
            ++ended;
        };
        std::vector<QCoro::Task<void>> tasks;
        for (int i = 0; i < kinds.size(); ++i)
            tasks.push_back(ask(i));
        // Each round gives the sockets 30 ms of real time, then moves the clock past the spacing
        // so that the next waiting ask can start. The cap of eight rounds keeps a stuck ask from
        // looping forever; the check below then reports it.
        for (int round = 0; round < 8 && ended < kinds.size(); ++round) {
            QTest::qWait(30);
            clock.advance(1000);
        }
        QTRY_COMPARE(ended, int(kinds.size()));
        QString shown;
        // Inside this loop g is an entry of got and hides the geocoder.
        for (const auto& g : got)
            shown += g && *g ? u'+' : u'-';
        QCOMPARE(shown, answered);
        // Replaced asks must not reach the server: for "+--+" exactly two requests are expected.
        QCOMPARE(geo.count(), int(answered.count(u'+')));
    }

    // The next request starts a whole second after the previous one ended, however long it took.
    void spacingRunsFromTheEndOfTheReply()
    {
        FakeServer geo;
        QVERIFY(startAnswering(geo, true));
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());
        auto first = g.reverse(1, 1);
        auto second = g.search(u"Бишкек"_s);
        QVERIFY(geo.waitForRequests(1));
        // The reply is held for longer than the spacing. If the second were counted from the start
        // of the request, the search would already be due when the reply is released.
        clock.advance(1500);
        geo.releaseHeld();
        QVERIFY(testutil::await(std::move(first)));
        // The first exchange ended at 1500, so the search is due at 2500; this stops at 2499,
        // where still only one request may have been sent.
        clock.advance(999);
        QTest::qWait(50);
        QCOMPARE(geo.count(), 1);
        clock.advance(1);
        QVERIFY(testutil::await(std::move(second)));
        QCOMPARE(geo.count(), 2);
    }

    // Answers are kept for a while: the same ask again is answered without a request (and
    // without waiting a turn); a failed or refused answer is not kept.
    void recentAnswersAreKept_data()
    {
        QTest::addColumn<QByteArray>("reply"); // a StoreFixture::scripted cell for the first answer
        QTest::addColumn<int>("laterMs");      // when the same ask comes again
        QTest::addColumn<bool>("kept");
        QTest::addRow("asked again soon") << QByteArray("200") << 1000 << true;
        // 30 * 60 * 1000 is 1,800,000 ms; by then the answer has lapsed and the place is asked for
        // again.
        QTest::addRow("asked again after half an hour") << QByteArray("200") << 30 * 60 * 1000 << false;
        // A 429 without a wait pauses asks for a minute, so the same ask comes exactly when the
        // pause ends and can be sent.
        QTest::addRow("a refused answer, asked again after its pause") << QByteArray("429") << 60 * 1000 << false;
        QTest::addRow("no connection") << QByteArray("drop") << 1000 << false;
    }
    void recentAnswersAreKept()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, laterMs);
        QFETCH(bool, kept);
        FakeServer geo;
        QVERIFY(geo.start());
        const FakeReply good = FakeReply::json(json(bishkekReply));
        FakeServer::Route& route = geo.on("GET", "/reverse");
        route.always(reply == "200" ? good : StoreFixture::scripted(reply));
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());
        const auto before = testutil::await(g.reverse(42, 74.5));
        QCOMPARE(before.has_value(), reply == "200");
        // From here on the server answers well, so the second ask succeeds in every row and its
        // result cannot tell a kept answer from a new one. Only the request count can.
        route.always(good);
        clock.advance(laterMs);
        // Taken just before the second ask, so the comparison counts only what that ask sends.
        const int sent = geo.count();
        const auto again = testutil::await(g.reverse(42, 74.5));
        QCOMPARE(addressText(again), u"Бишкек|Ленинский|ул. Ленина, 5"_s);
        QCOMPARE(geo.count() == sent, kept);
    }

    // A refusal pauses every ask, of both kinds, for the wait the service asks for (else a minute):
    // meanwhile they fail at once and nothing is sent; other failures wait only the spacing.
    void aRefusalPausesEveryAsk_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter"); // empty: none
        QTest::addColumn<int>("pauseMs");
        QTest::addRow("429 for 30 s") << 429 << QByteArray("30") << 30000;
        QTest::addRow("429 without a wait") << 429 << QByteArray() << 60000;
        QTest::addRow("403 without a wait") << 403 << QByteArray() << 60000;
        QTest::addRow("403 for 2 minutes") << 403 << QByteArray("120") << 120000;
        // A Retry-After value that is not a number is treated as if there were none, which gives
        // the default minute.
        QTest::addRow("429 with a wait that is no wait") << 429 << QByteArray("soon") << 60000;
        // The header is ignored for a status that is not a refusal: the 30 s do not apply, only
        // the ordinary second of spacing.
        QTest::addRow("500 is no refusal") << 500 << QByteArray("30") << 1000;
    }
    void aRefusalPausesEveryAsk()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, pauseMs);
        FakeServer geo;
        QVERIFY(geo.start());
        const FakeReply refusal = FakeReply::raw(status, "<html>Too Many Requests</html>");
        geo.on("GET", "/reverse")
            .reply(retryAfter.isEmpty() ? refusal : refusal.withHeader("Retry-After", retryAfter))
            .always(FakeReply::json(json(bishkekReply)));
        geo.on("GET", "/search").always(FakeReply::json(json(searchReply)));
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());
        QVERIFY(!testutil::await(g.reverse(1, 1)));
        QCOMPARE(g.isPaused(), status != 500);

        clock.advance(pauseMs - 1);
        // Left out for 500, where an ask made at 999 ms would not fail but wait for its turn.
        if (status != 500) {
            // Failed at once, without waiting for a turn that would come after the pause.
            auto reverse = g.reverse(2, 2);
            auto search = g.search(u"Бишкек"_s);
            // isReady() is checked before awaiting, because awaiting alone would also accept an
            // ask that failed only after some delay.
            QVERIFY(reverse.isReady() && !testutil::await(std::move(reverse)));
            QVERIFY(search.isReady() && !testutil::await(std::move(search)));
            QTest::qWait(50);
            QCOMPARE(geo.count(), 1);
        }
        // The last millisecond ends the pause: in the 30 s row the clock goes from 29999 to 30000.
        clock.advance(1);
        QVERIFY(!g.isPaused());
        // New coordinates, so the success comes from a request that was really sent, as the count
        // and the latitude below confirm.
        QVERIFY(testutil::await(g.reverse(3, 3)));
        QCOMPARE(geo.count(), 2);
        QCOMPARE(geo.requests().last().queryValue(u"lat"_s), u"3.000000"_s);
    }

    // Asks waiting their turn when a refusal comes fail once it is theirs, and send nothing.
    void aRefusalEndsTheWaitingAsks()
    {
        FakeServer geo;
        QVERIFY(geo.start());
        // Holding the refusal gives the two asks below time to queue behind it.
        geo.on("GET", "/reverse").reply(FakeReply::raw(429, "slow down").withHeader("Retry-After", "30").held());
        geo.on("GET", "/search").always(FakeReply::json(json(searchReply)));
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());
        auto refused = g.reverse(1, 1);
        QVERIFY(geo.waitForRequests(1));
        auto waiting = g.search(u"Бишкек"_s);
        // A different kind from the waiting search, so both keep their places and both have to be
        // ended by the refusal.
        auto waitingToo = g.reverse(2, 2);
        geo.releaseHeld();
        QVERIFY(!testutil::await(std::move(refused)));
        // Brings the turn round after the spacing, with 29 s of the 30 s pause still to run.
        clock.advance(1000);
        QVERIFY(!testutil::await(std::move(waiting)));
        QVERIFY(!testutil::await(std::move(waitingToo)));
        QCOMPARE(geo.count(), 1);
        // Once the pause is over, the turn is free again.
        clock.advance(29000);
        // The clock now stands at 1000 + 29000 = 30000 ms after the refusal, the wait that was
        // asked for.
        QVERIFY(testutil::await(g.search(u"Ош"_s)));
        QCOMPARE(geo.count(), 2);
    }

    // The environment names the service's address before the setting does.
    void baseFromTheEnvironment()
    {
        // Two servers with the same reply: the answer would look alike from either, so the request
        // counts show which address was used.
        FakeServer geo;
        FakeServer setting;
        QVERIFY(geo.start());
        QVERIFY(setting.start());
        geo.on("GET", "/search").always(FakeReply::json(json(searchReply)));
        setting.on("GET", "/search").always(FakeReply::json(json(searchReply)));
        qputenv(Geocoder::baseEnv, geo.baseUrl().toUtf8());
        // Runs on every way out, including the early return of a failed QVERIFY. Otherwise the
        // variable would stay set for later tests in this process and override their base address.
        const auto unset = qScopeGuard([] { qunsetenv(Geocoder::baseEnv); });
        StoreFixture f;
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) { p.setText(Keys::geocoderBase, setting.baseUrl()); }));
        QVERIFY(testutil::await(f.store->geocode(u"Бишкек"_s)));
        QCOMPARE(geo.count(), 1);
        QCOMPARE(setting.count(), 0);
    }

    // Asks still waiting when the geocoder goes end with nothing, and touch nothing of it.
    void waitingAsksEndWhenItGoes()
    {
        FakeServer geo;
        QVERIFY(startAnswering(geo, true));
        ManualClock clock;
        // Held by pointer so that it can be destroyed while tasks it started are still waiting.
        auto g = std::make_unique<Geocoder>(clock, geo.baseUrl());
        auto running = g->reverse(1, 1);
        auto waiting = g->search(u"x"_s);
        auto waitingToo = g->reverse(2, 2);
        QVERIFY(geo.waitForRequests(1));
        geo.releaseHeld();
        QVERIFY(testutil::await(std::move(running)));
        // The other two wait for the spacing, which the clock never lets pass.
        g.reset();
        // The tasks outlive the geocoder, so each must finish with an empty result instead of
        // hanging or going back to the destroyed object.
        QVERIFY(!testutil::await(std::move(waiting)));
        QVERIFY(!testutil::await(std::move(waitingToo)));
        QCOMPARE(geo.count(), 1);
    }

    void searchAndReverseShareTheTurn()
    {
        FakeServer geo;
        QVERIFY(startAnswering(geo));
        ManualClock clock;
        Geocoder g(clock, geo.baseUrl());
        QVERIFY(testutil::await(g.reverse(1, 1)));
        auto search = g.search(u"Бишкек"_s); // another kind: it waits, it is not replaced
        QTest::qWait(50);
        // The reverse ask is finished, yet the search is still held back, so the spacing applies
        // across both kinds and not to each on its own.
        QCOMPARE(geo.count(), 1);
        clock.advance(1000);
        QVERIFY(testutil::await(std::move(search)));
        QCOMPARE(geo.count(), 2);
    }
};

// Runs the tests under a QCoreApplication, which gives sockets and timers an event loop without
// needing a display. The moc include below is required because a class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestGeocoder)
#include "test_geocoder.moc"
