// The tile map against a fake tile server on 127.0.0.1: what is requested and how, slow and missing
// tiles, the caches, and the view's camera, gestures, glides, markers and picture.

#include "base/retry_after.h"
#include "kit/map/place_map.h"
#include "kit/map/tile_map_view.h"
#include "kit/map/tile_source.h"
#include "kit/pictures/picture_cache.h"
#include "support/fake_server.h"
#include "support/ui_test_util.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QPointingDevice>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Neighbours differ by 37 degrees of hue in x and 91 in y, so a tile drawn in the wrong place
// shows up in a pixel check. Tile 16/46350/24112 gets hue 3909350 % 360 = 110.
QColor colourOf(int z, int x, int y)
{
    return QColor::fromHsv((x * 37 + y * 91 + z * 13) % 360, 160, 220);
}

// PNG is lossless, so a colour painted here can be compared almost exactly once the tile is drawn.
QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// RGB32 has no alpha channel. The side can be set so that a test may send a picture larger than a
// tile.
QByteArray png(const QColor& colour, int side = 256)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image);
}

// The leading slash gives an empty first part, so "/t/16/46350/24112.png" splits into five: "",
// "t", "16", "46350" and "24112.png". Other paths give nullopt. The numbers are not checked: toInt
// gives 0 for text that is no number.
std::optional<TileKey> keyOf(const RecordedRequest& r)
{
    const QList<QByteArray> p = r.rawPath.split('/');
    // "/t/<z>/<x>/<y>.png"
    if (p.size() != 5 || p[1] != "t" || !p[4].endsWith(".png"))
        return std::nullopt;
    return TileKey{p[2].toInt(), p[3].toInt(), p[4].chopped(4).toInt()};
}

// Compares channel by channel and ignores alpha. The tolerance leaves room for small rounding in
// scaling and blending.
bool similar(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A camera in the middle of tile (x, y) at a whole zoom.
MapCamera middleOf(int z, int x, int y)
{
    // World pixels of level z are tile coordinates times 256. With the tile's middle at the view's
    // middle, a view of 256 x 256 px shows exactly this one tile.
    return {WebMercator::unproject({(x + 0.5) * 256, (y + 0.5) * 256}, z), double(z), 0};
}

// A tile server: every tile in its own colour; some tiles missing, some held back.
struct TileServer {
    FakeServer server;
    // Looked up before bodies and held, so a key listed here gets its 404 at once even if it is in
    // the others too.
    QSet<TileKey> missing;
    // Replies to these keys wait until the server's releaseHeld(), which keeps their requests in
    // flight for as long as a test needs.
    QSet<TileKey> held;
    // Bodies other than the tile's own picture.
    QHash<TileKey, QByteArray> bodies;
    QByteArray cacheControl = "max-age=3600";
    // On by default, so that a client which stored cookies would send one back and be noticed.
    bool setsCookie = true;

    bool start()
    {
        if (!server.start())
            return false;
        // The handler captures this and reads the sets at each request. A test may therefore
        // change them while the server runs, but the struct must stay where it is after start().
        server.setFallback([this](const RecordedRequest& r) {
            const std::optional<TileKey> k = keyOf(r);
            if (!k || missing.contains(*k))
                return FakeReply::raw(404, "no tile", "text/plain");
            const QByteArray body = bodies.contains(*k) ? bodies.value(*k) : png(colourOf(k->z, k->x, k->y));
            FakeReply reply = FakeReply::raw(200, body, "image/png")
                                  .withHeader("Cache-Control", cacheControl);
            if (setsCookie)
                reply = reply.withHeader("Set-Cookie", "tracker=1; Path=/");
            return held.contains(*k) ? reply.held() : reply;
        });
        return true;
    }
    QString tileTemplate() const { return server.baseUrl() + u"/t/{z}/{x}/{y}.png"_s; }
    // Repeated requests for a tile collapse into one key. Where a repeat matters, compare
    // server.count() or requestsTo() as well.
    QSet<TileKey> requested() const
    {
        QSet<TileKey> out;
        for (const RecordedRequest& r : server.requests())
            if (const auto k = keyOf(r))
                out.insert(*k);
        return out;
    }
};

// Shows one tile's place through a source, a tile's size, until the tile is in `state`.
bool shownAs(TileSource& source, const TileKey& tile, TileSource::State state)
{
    // The view lives only as long as this call, while the source stays with the caller. Its size
    // and camera put one tile in view, so callers can count on a single request.
    TileMapView view(nullptr, &source);
    view.setCamera(middleOf(tile.z, tile.x, tile.y));
    view.resize(256, 256);
    view.show();
    // Runs the event loop while it waits, and returns false if the state is not reached within
    // five seconds.
    return QTest::qWaitFor([&] { return source.state(tile) == state; }, 5000);
}

// A view across the 180th meridian may list columns outside the level. Wrapping them gives the
// keys that the server sees in its paths.
QSet<TileKey> wrappedSet(const QList<TileKey>& keys)
{
    QSet<TileKey> out;
    for (const TileKey& k : keys)
        out.insert(k.wrapped());
    return out;
}

// grab() paints the widget and its children right now, so the result shows the present state
// without waiting for a repaint. The position is in image pixels, which match widget pixels at a
// device pixel ratio of 1.
QColor pixelAt(QWidget& w, const QPoint& p)
{
    return w.grab().toImage().pixelColor(p);
}

} // namespace

class TestTileMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    // Runs before each test and each data row. The picture cache, its budget and the motion
    // setting are shared by the whole process.
    void init()
    {
        resetKit(m_haptics);
        // Some tests end with reduced motion switched on; the glides of the next ones would become
        // jumps.
        DS::setReduceMotion(false);
        Pictures::clear();
        // The test of the memory cache leaves a budget of six tiles behind.
        Pictures::setBudget(Pictures::defaultBudget);
    }

    // An empty expected address stands for a refusal: the template or the key gives no URL at all.
    void tileUrls_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<TileKey>("key");
        QTest::addColumn<QString>("url");
        const TileKey k{16, 46350, 24112};
        QTest::addRow("the public service") << u"https://tile.openstreetmap.org/{z}/{x}/{y}.png"_s << k
                                            << u"https://tile.openstreetmap.org/16/46350/24112.png"_s;
        // The {r} placeholder is replaced by nothing, so the ordinary tile is asked for on dense
        // screens too.
        QTest::addRow("no retina variant") << u"https://t.example/{z}/{x}/{y}{r}.png"_s << k
                                           << u"https://t.example/16/46350/24112.png"_s;
        // Plain http is accepted for the loopback address, which the fake server needs; the next
        // row shows it refused for another host.
        QTest::addRow("loopback http") << u"http://127.0.0.1:9/t/{z}/{x}/{y}.png"_s << TileKey{0, 0, 0}
                                       << u"http://127.0.0.1:9/t/0/0/0.png"_s;
        QTest::addRow("plain http elsewhere") << u"http://t.example/{z}/{x}/{y}.png"_s << k << QString();
        QTest::addRow("a placeholder missing") << u"https://t.example/{z}/{x}.png"_s << k << QString();
        QTest::addRow("another scheme") << u"file:///tiles/{z}/{x}/{y}.png"_s << k << QString();
        // Level 2 has rows 0 to 3. A row outside is refused, not wrapped, because the world does
        // not repeat to the north or south.
        QTest::addRow("a row outside the level") << u"https://t.example/{z}/{x}/{y}.png"_s << TileKey{2, 1, 4}
                                                 << QString();
        QTest::addRow("beyond level 19") << u"https://t.example/{z}/{x}/{y}.png"_s << TileKey{20, 1, 1} << QString();
    }
    void tileUrls()
    {
        QFETCH(QString, tmpl);
        QFETCH(TileKey, key);
        QFETCH(QString, url);
        const std::optional<QUrl> made = TileSource::tileUrl(tmpl, key);
        // nullopt becomes an empty string, so that refusals and addresses can share one
        // comparison.
        QCOMPARE(made ? made->toString(QUrl::FullyEncoded) : QString(), url);
    }

    // What the server sends goes through the picture pipeline: a tile of any size is kept at 256 px
    // without an alpha channel; what is no picture, or too large to be a tile, leaves it missing.
    void whatTheServerSendsBecomesATile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::addRow("a tile") << png(Qt::red) << true;
        QTest::addRow("a larger picture") << png(Qt::red, 512) << true;
        QTest::addRow("an error page") << QByteArray("<html>not found</html>") << false;
        QTest::addRow("nothing") << QByteArray() << false;
        // One byte above the limit, the smallest body that is too large.
        QTest::addRow("over the size of a tile") << QByteArray(TileSource::maxTileBytes + 1, 'x') << false;
    }
    void whatTheServerSendsBecomesATile()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        TileServer tiles;
        const TileKey key{12, 2900, 1500};
        // The tile's own body replaces the coloured picture, still with status 200 and type
        // image/png, so only the content can give it away.
        tiles.bodies.insert(key, body);
        QVERIFY(tiles.start());
        TileSource source(tiles.tileTemplate());
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(key.z, key.x, key.y));
        view.resize(256, 256);
        view.show();
        // Waits for either final state, so a wrong outcome fails in the comparison below with both
        // states named, not by a timeout.
        QTRY_VERIFY(source.state(key) == TileSource::State::ready || source.state(key) == TileSource::State::missing);
        QCOMPARE(source.state(key), shown ? TileSource::State::ready : TileSource::State::missing);
        if (shown) {
            const QPixmap pix = source.pixmap(key);
            QCOMPARE(pix.size(), QSize(256, 256));
            QVERIFY(!pix.hasAlphaChannel());
            QVERIFY(similar(pix.toImage().pixelColor(128, 128), Qt::red));
        }
        // The picture pipeline outlives this test. Waiting until it is idle keeps its work from
        // running on into the next row.
        QTRY_VERIFY(Pictures::isIdle());
    }

    void requestsOnlyTheTilesInViewAsThePolicyAsks()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        TileSource source(tiles.tileTemplate());
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(16, 46350, 24112));
        view.resize(700, 400);
        view.show();
        // 350 px to each side of the middle are 1.37 tiles, so columns from -0.87 to 1.87 are
        // touched, which is three. 200 px up and down give three rows as well.
        const QSet<TileKey> inView = wrappedSet(view.visibleTiles());
        QCOMPARE(inView.size(), 9);
        // Nine pictures in the cache mean that every reply has arrived and been decoded, so the
        // request counts below are final.
        QTRY_COMPARE(Pictures::count(), 9);
        QCOMPARE(tiles.requested(), inView);
        // The set above hides repeats; the plain count shows that each tile was asked for once.
        QCOMPARE(tiles.server.count(), 9);
        for (const RecordedRequest& r : tiles.server.requests()) {
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.header("user-agent"), QByteArray("UlvoMap/1.0 (jor.kestravon)"));
            QVERIFY(!r.hasHeader("authorization"));
            // The server set a cookie with every tile; none goes back.
            QVERIFY(!r.hasHeader("cookie"));
        }
        // Fewer connections than the nine requests means that they are kept open and used again.
        QVERIFY(tiles.server.connectionsAccepted() <= TileSource::maxRequests);
    }

    void atMostTwoAtATimeAndNothingForTilesLeftBehind()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        // Every tile of the first view is slow.
        const MapCamera first = middleOf(14, 11587, 6028);
        // The same camera and size as the view below, so all 25 tiles it wants are held back and
        // no slot becomes free by itself.
        for (const TileKey& k : WebMercator::visibleTiles(first, QSizeF(1280, 820)))
            tiles.held.insert(k.wrapped());
        TileSource source(tiles.tileTemplate());
        TileMapView view(nullptr, &source);
        view.setCamera(first);
        view.resize(1280, 820);
        view.show();
        QTRY_COMPARE(tiles.server.heldCount(), 2);
        // Gives a third request time to show up, if one were sent while two are waiting.
        QTest::qWait(50);
        QCOMPARE(tiles.server.count(), 2);
        QCOMPARE(source.requestsInFlight(), 2);
        // Noted before the camera moves: these two were already on their way and will count as
        // requested.
        const QSet<TileKey> firstTwo = tiles.requested();
        // The user moves far away before they arrive: the rest of the old view is never asked for.
        view.setCamera(middleOf(14, 3000, 3000));
        // Cleared before the release, so that the tiles of the new view are answered at once and
        // only the first two had to wait.
        tiles.held.clear();
        tiles.server.releaseHeld();
        // The lambda is called anew on each try, so it looks at the states as they are then.
        QTRY_VERIFY([&] {
            for (const TileKey& k : wrappedSet(view.visibleTiles()))
                if (source.state(k) != TileSource::State::ready)
                    return false;
            return true;
        }());
        // What may have been asked for is the new view plus the two early tiles. Any of the other
        // 23 tiles of the old view would make the sets differ.
        QSet<TileKey> expected = wrappedSet(view.visibleTiles());
        expected.unite(firstTwo);
        QCOMPARE(tiles.requested(), expected);
        QVERIFY(tiles.server.connectionsAccepted() <= 2);
        QVERIFY(tiles.server.openConnections() <= 2);
    }

    void aSlowTileFadesInAndAMissingOneStaysEmpty()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        const TileKey slow{16, 46350, 24112};
        const TileKey gone{16, 46351, 24112};
        tiles.held.insert(slow);
        tiles.missing.insert(gone);
        TileSource source(tiles.tileTemplate());
        TileMapView view(nullptr, &source);
        const QColor background(0xE0, 0xE0, 0xE0);
        view.setBackgroundColor(background);
        // Without the attribution no label can lie over the pixels that are sampled.
        view.setAttribution(QString());
        view.setCamera(middleOf(16, 46350, 24112));
        // Three tiles side by side: 46349, the slow one in the middle around x = 384, and the
        // missing one around x = 640.
        view.resize(256 * 3, 256);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPoint slowCentre(384, 128);
        const QPoint goneCentre(384 + 256, 128);
        QTRY_COMPARE(source.state(gone), TileSource::State::missing);
        // The missing tile is settled while the slow one still holds its request, so one slow
        // reply does not stop the others.
        QTRY_COMPARE(tiles.server.heldCount(), 1);
        QCOMPARE(source.state(slow), TileSource::State::loading);
        QVERIFY(similar(pixelAt(view, goneCentre), background));
        QVERIFY(similar(pixelAt(view, slowCentre), background));
        // The moment it arrives it is not drawn whole yet; 100 ms later it is.
        QColor atArrival;
        // The picture is taken inside the signal, before the event loop can move the fade on. A
        // check made later could find the tile already whole.
        connect(&source, &TileSource::tileArrived, &view, [&](const TileKey& k) {
            if (k == slow)
                atArrival = pixelAt(view, slowCentre);
        });
        tiles.server.releaseHeld();
        QTRY_VERIFY(atArrival.isValid());
        // The small tolerance of 2 means that a tile just short of its full colour still counts as
        // not whole.
        QVERIFY2(!similar(atArrival, colourOf(16, 46350, 24112), 2), qPrintable(atArrival.name()));
        QTRY_VERIFY(similar(pixelAt(view, slowCentre), colourOf(16, 46350, 24112)));
        QVERIFY(similar(pixelAt(view, goneCentre), background));
        // A missing tile is not asked for again at once.
        view.setCamera(middleOf(16, 46350, 24113));
        view.setCamera(middleOf(16, 46350, 24112));
        // Row 24113 brought new tiles into view. Their requests must end before the count below
        // says anything.
        QTRY_VERIFY(source.requestsInFlight() == 0);
        QCOMPARE(tiles.server.requestsTo("GET", "/t/16/46351/24112.png").size(), 1);
    }

    void aLoadingTileShowsItsParentMeanwhile()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        const TileKey child{16, 46350, 24112};
        tiles.held.insert(child);
        TileSource source(tiles.tileTemplate());
        // The parent is in memory already, drawn in halves of two colours.
        QImage parent(256, 256, QImage::Format_RGB32);
        parent.fill(Qt::blue);
        // The painter is a temporary that ends with this statement, so the picture is complete
        // before it is encoded.
        QPainter(&parent).fillRect(0, 0, 128, 256, Qt::red); // the west half holds x = 46350
        source.insert(child.ancestor(1), encoded(parent));
        // insert() takes encoded bytes and the decoding finishes later, so the state has to be
        // waited for.
        QTRY_COMPARE(source.state(child.ancestor(1)), TileSource::State::ready);
        TileMapView view(nullptr, &source);
        view.setAttribution(QString());
        view.setCamera(middleOf(16, 46350, 24112));
        view.resize(256, 256);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(tiles.server.heldCount(), 1);
        QCOMPARE(source.state(child), TileSource::State::loading);
        // Column 46350 is even and so lies in the west half of its parent 23175. Red shows that
        // the right part was enlarged; blue would be the half of column 46351.
        QVERIFY(similar(pixelAt(view, {128, 128}), Qt::red));
        tiles.server.releaseHeld();
        QTRY_VERIFY(similar(pixelAt(view, {128, 128}), colourOf(16, 46350, 24112)));
    }

    void overZoomScalesTheDeepestTiles()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        TileSource source(tiles.tileTemplate());
        TileMapView view(nullptr, &source);
        view.setAttribution(QString());
        MapCamera c = middleOf(19, 370804, 192898);
        // Only the zoom changes; the centre is in degrees and stays on the middle of the level-19
        // tile.
        c.zoom = 21;
        view.setCamera(c);
        view.resize(400, 300);
        view.show();
        QTRY_VERIFY(tiles.server.count() > 0);
        QTRY_COMPARE(source.state({19, 370804, 192898}), TileSource::State::ready);
        // Zoom 21 must not lead to requests for levels 20 or 21, which have no valid keys.
        for (const TileKey& k : tiles.requested())
            QCOMPARE(k.z, 19);
        // One level-19 tile, 1024 px wide now, fills the view.
        QCOMPARE(tiles.requested().size(), 1);
        // Two opposite corners of the view have the same colour, so the one tile covers it all: it
        // reaches 512 px from the middle, the view at most 200.
        QTRY_VERIFY(similar(pixelAt(view, {10, 10}), colourOf(19, 370804, 192898)));
        QVERIFY(similar(pixelAt(view, {390, 290}), colourOf(19, 370804, 192898)));
    }

    void theDiskCacheFollowsTheServersHeaders_data()
    {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<int>("askedAgain");
        QTest::addRow("fresh for an hour: from disk") << QByteArray("max-age=3600") << 0;
        QTest::addRow("no-store: asked again") << QByteArray("no-store") << 1;
    }
    void theDiskCacheFollowsTheServersHeaders()
    {
        QFETCH(QByteArray, cacheControl);
        QFETCH(int, askedAgain);
        TileServer tiles;
        tiles.cacheControl = cacheControl;
        QVERIFY(tiles.start());
        // Both sources use this directory in turn, and it is removed with its contents at the end
        // of the test.
        QTemporaryDir dir;
        const TileKey tile{12, 2900, 1500};
        {
            // The block destroys the first source before the second one opens the same directory,
            // so what the second finds can only have been left behind.
            TileSource source(tiles.tileTemplate(), dir.path());
            QVERIFY(shownAs(source, tile, TileSource::State::ready));
        }
        QCOMPARE(tiles.server.count(), 1);
        TileSource again(tiles.tileTemplate(), dir.path());
        QVERIFY(shownAs(again, tile, TileSource::State::ready));
        // The no-store row also shows that the second source takes nothing from the first one's
        // memory, or the count would stay at 1.
        QCOMPARE(tiles.server.count(), 1 + askedAgain);
    }

    // A reply the source rejects is not kept on disk, however long the server says it is fresh:
    // the next source asks the network again and shows the tile once the server sends one.
    void aRejectedReplyLeavesNothingOnDisk_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("an error page with a year's max-age") << QByteArray("<html>we are busy</html>");
        QTest::addRow("over the size of a tile") << QByteArray(TileSource::maxTileBytes + 1, 'x');
        // The first 60 bytes begin like a PNG but hold no whole picture, so the fault shows only
        // when it is decoded.
        QTest::addRow("a truncated picture") << png(Qt::red).left(60);
    }
    void aRejectedReplyLeavesNothingOnDisk()
    {
        QFETCH(QByteArray, body);
        TileServer tiles;
        // 365 * 86400 seconds, a year. Going by this header alone, the bad reply would be served
        // from disk for all that time.
        tiles.cacheControl = "max-age=31536000";
        const TileKey tile{12, 2900, 1500};
        tiles.bodies.insert(tile, body);
        QVERIFY(tiles.start());
        QTemporaryDir dir;
        {
            TileSource source(tiles.tileTemplate(), dir.path());
            QVERIFY(shownAs(source, tile, TileSource::State::missing));
            QTRY_VERIFY(Pictures::isIdle());
        }
        // The running server looks the bodies up at each request, so from here on it sends the
        // tile's own picture.
        tiles.bodies.clear();
        TileSource again(tiles.tileTemplate(), dir.path());
        QVERIFY(shownAs(again, tile, TileSource::State::ready));
        // One request from each source. A single one would mean that the rejected reply came back
        // from disk.
        QCOMPARE(tiles.server.requestsTo("GET", "/t/12/2900/1500.png").size(), 2);
    }

    void retryAfterValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("ms"); // -1: not a wait
        QTest::addRow("seconds") << QByteArray("120") << qint64(120000);
        QTest::addRow("spaces around") << QByteArray(" 5 ") << qint64(5000);
        QTest::addRow("none") << QByteArray() << qint64(-1);
        QTest::addRow("negative") << QByteArray("-5") << qint64(-1);
        QTest::addRow("words") << QByteArray("soon") << qint64(-1);
        // Measured against the fixed time of the test, 10:00:00: the date is 30 seconds ahead, so
        // the wait is 30000 ms.
        QTest::addRow("a date ahead") << QByteArray("Wed, 05 Mar 2025 10:00:30 GMT") << qint64(30000);
        // A date in the past is a valid answer with no wait left, so it gives 0 and not the -1 of
        // an unreadable value.
        QTest::addRow("a date gone") << QByteArray("Wed, 05 Mar 2025 09:00:00 GMT") << qint64(0);
        // The seconds alone would come to thousands of years. The wait is cut to the upper limit,
        // not refused.
        QTest::addRow("years of seconds") << QByteArray("99999999999") << retry_after::atMostMs;
        QTest::addRow("a date years ahead") << QByteArray("Fri, 05 Mar 2100 10:00:00 GMT") << retry_after::atMostMs;
    }
    void retryAfterValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, ms);
        // A fixed time makes the date rows independent of the clock. It is in UTC because HTTP
        // dates are in GMT.
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);
        // nullopt means that the header gives no wait. It becomes -1, which no real wait can be.
        QCOMPARE(retry_after::read(value, now).value_or(-1), ms);
    }

    // A server that says "too many", "forbidden" or "teapot" pauses every request of the source,
    // not only that tile's, for its Retry-After (else a minute).
    void aRefusalPausesEveryRequest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter"); // empty: none
        QTest::addColumn<bool>("resumesSoon");
        QTest::addRow("429 for a second") << 429 << QByteArray("1") << true;
        QTest::addRow("403 without a wait") << 403 << QByteArray() << false;
        QTest::addRow("418 for a minute") << 418 << QByteArray("60") << false;
    }
    void aRefusalPausesEveryRequest()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(bool, resumesSoon);
        FakeServer server;
        QVERIFY(server.start());
        bool refused = false;
        // Only the first request is refused and the later ones get a picture, so a request sent
        // after the pause does not start a new one.
        server.setFallback([&](const RecordedRequest&) {
            if (refused)
                return FakeReply::raw(200, png(Qt::green), "image/png");
            refused = true;
            FakeReply r = FakeReply::raw(status, "slow down", "text/plain");
            return retryAfter.isEmpty() ? r : r.withHeader("Retry-After", retryAfter);
        });
        TileSource source(server.baseUrl() + u"/t/{z}/{x}/{y}.png"_s);
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(14, 11587, 6028));
        // Nine tiles are wanted, more than may be in flight, so others are still waiting when the
        // refusal arrives.
        view.resize(700, 400);
        view.show();
        QTRY_VERIFY(source.isPaused());
        // What was already on its way ends; nothing new goes.
        QTRY_COMPARE(source.requestsInFlight(), 0);
        // Counted once nothing is in flight, so any request after this point was sent in spite of
        // the pause.
        const int sent = server.count();
        QVERIFY(sent <= TileSource::maxRequests);
        // Shorter than the shortest pause, one second, so a rise in the count here cannot be the
        // normal resumption.
        QTest::qWait(400);
        QCOMPARE(server.count(), sent);
        if (resumesSoon) {
            // The view is not touched in the meantime: the source goes on with the waiting tiles
            // by itself.
            QTRY_VERIFY_WITH_TIMEOUT(server.count() > sent, 3000);
            QVERIFY(!source.isPaused());
        } else {
            QVERIFY(source.isPaused());
        }
    }

    // A glide to another zoom asks only for the tiles of the view it ends in; the levels it passes
    // are drawn from what is at hand.
    void aZoomGlideAsksOnlyForItsTarget_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addRow("glide") << false;
        QTest::addRow("double click") << true;
    }
    void aZoomGlideAsksOnlyForItsTarget()
    {
        QFETCH(bool, doubleClick);
        TileServer tiles;
        QVERIFY(tiles.start());
        TileSource source(tiles.tileTemplate());
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(12, 2900, 1500));
        view.resize(512, 384);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The tiles of level 12 must all be asked for before the glide begins, so that they can be
        // told from those it asks for.
        QTRY_COMPARE(tiles.requested(), wrappedSet(view.visibleTiles()));
        const int targetZoom = doubleClick ? 13 : 15;
        if (doubleClick) {
            // The click is on the middle of the view, so the camera keeps its centre and just
            // changes its zoom.
            QTest::mouseDClick(&view, Qt::LeftButton, {}, {256, 192});
            QTRY_COMPARE(view.camera().zoom, 13.0);
        } else {
            // Connected before the glide starts, so its end cannot be missed.
            QSignalSpy finished(&view, &TileMapView::glideFinished);
            view.glideTo(view.camera().center, targetZoom);
            QTRY_COMPARE(finished.size(), 1);
        }
        QCOMPARE(view.camera().zoom, double(targetZoom));
        const QSet<TileKey> target = wrappedSet(view.visibleTiles());
        // Compares sets: all tiles of the final view must be among those requested, next to the
        // earlier ones of level 12.
        QTRY_VERIFY(tiles.requested().contains(target));
        // From 12 to 15 the glide passes levels 13 and 14. A key of either would fail here, as
        // would a level-15 tile outside the final view.
        for (const TileKey& k : tiles.requested())
            QVERIFY2(k.z == 12 || target.contains(k), qPrintable(u"asked for level %1"_s.arg(k.z)));
    }

    void theMemoryCacheIsBounded()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        TileSource source(tiles.tileTemplate());
        // A decoded tile takes four bytes per pixel: 262144 bytes, so the budget below of 1572864
        // holds six.
        const qint64 tileBytes = 256 * 256 * 4;
        Pictures::setBudget(6 * tileBytes);
        TileMapView view(nullptr, &source);
        view.resize(512, 256);
        view.show();
        for (int step = 0; step < 5; ++step) {
            // The view is three tiles wide and moves on by three columns, so each step needs three
            // new ones: 15 in all, against room for six.
            view.setCamera(middleOf(15, 5000 + 3 * step, 3000));
            // First waits for a request of this step. Otherwise the two conditions below could
            // already hold from the step before.
            QTRY_VERIFY(tiles.requested().contains(TileKey{15, 5000 + 3 * step, 3000}));
            QTRY_VERIFY(source.requestsInFlight() == 0);
            QTRY_VERIFY(source.decodesPending() == 0);
            QVERIFY(Pictures::usedBytes() <= Pictures::budget());
            QVERIFY(Pictures::count() <= 6);
        }
        // More tiles were fetched than fit, so the limits held because older ones were dropped and
        // not for lack of tiles.
        QVERIFY(tiles.server.count() > 6);
    }

    // The picture cache is shared with photos and may let a tile in view go: the next picture of
    // the map asks for it again instead of leaving its square empty.
    void aTileTheCacheLetGoComesBack()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        const TileKey key{12, 2900, 1500};
        TileSource source(tiles.tileTemplate());
        TileMapView view(nullptr, &source);
        view.setAttribution(QString());
        view.setCamera(middleOf(key.z, key.x, key.y));
        view.resize(256, 256);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(similar(pixelAt(view, {128, 128}), colourOf(key.z, key.x, key.y)));
        QCOMPARE(tiles.server.count(), 1);
        // Empties the cache while the tile is in view, as other pictures could do by using up the
        // budget.
        Pictures::clear();
        // Changing the background makes the view paint again, and painting is where the lost tile
        // is noticed.
        view.setBackgroundColor(QColor(0xE0, 0xE0, 0xE0));
        QTRY_COMPARE(tiles.server.count(), 2);
        QTRY_VERIFY(similar(pixelAt(view, {128, 128}), colourOf(key.z, key.x, key.y)));
    }

    void aNewTemplateForgetsTheOldTiles()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        TileSource source(tiles.tileTemplate());
        source.insert({3, 1, 1}, png(Qt::green));
        QTRY_COMPARE(source.state({3, 1, 1}), TileSource::State::ready);
        // Level 3 has 8 columns, so 9 is column 1 again. A state is looked up by the wrapped key.
        QCOMPARE(source.state({3, 9, 1}), TileSource::State::ready); // the same column, wrapped
        // Plain http to another host is refused, so this template gives no address for any tile.
        source.setUrlTemplate(u"http://t.example/{z}/{x}/{y}.png"_s);
        QCOMPARE(source.state({3, 1, 1}), TileSource::State::absent);
        // A template that is not allowed asks for nothing: every tile stays empty.
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(3, 1, 1));
        view.resize(256, 256);
        view.show();
        // No address can be made, so the tile goes to missing and does not stay loading for good.
        QTRY_COMPARE(source.state({3, 1, 1}), TileSource::State::missing);
        QCOMPARE(tiles.server.count(), 0);
    }

    void aHiddenMapAsksForNothing()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        TileSource source(tiles.tileTemplate());
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(10, 700, 400));
        view.resize(300, 300);
        // The event loop runs with the camera and size already set, so being hidden is the only
        // thing that holds the requests back.
        QTest::qWait(30);
        QCOMPARE(tiles.server.count(), 0);
        view.show();
        QTRY_VERIFY(tiles.server.count() > 0);
    }

    // ---- the view ----

    void dragAndWheelMoveTheCamera()
    {
        // The braces matter: with QString() in parentheses this line would declare a function, not
        // a variable.
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(14, 11587, 6028));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy moved(&view, &TileMapView::cameraChanged);
        // The ground under the pointer at the press. After the drag it must be found under the
        // pointer again.
        const GeoPoint under = view.pointAt({200, 150});
        QTest::mousePress(&view, Qt::LeftButton, {}, {200, 150});
        QTest::mouseMove(&view, {230, 170});
        QTest::mouseMove(&view, {260, 190});
        QTest::mouseRelease(&view, Qt::LeftButton, {}, {260, 190}, 400);
        QVERIFY(moved.size() >= 2);
        // The argument tells who moved the camera: true after a drag or the wheel, false for the
        // steps of a glide.
        QCOMPARE(moved.last().at(0).toBool(), true);
        const QPointF now = view.viewPosition(under);
        QVERIFY(std::abs(now.x() - 260) < 0.5 && std::abs(now.y() - 190) < 0.5);
        // A wheel notch zooms half a level about the pointer.
        const GeoPoint pointed = view.pointAt({450, 100});
        const double before = view.camera().zoom;
        // An angle of 120 is one notch of an ordinary wheel.
        QWheelEvent wheel(QPointF(450, 100), view.mapToGlobal(QPointF(450, 100)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        QVERIFY(wheel.isAccepted());
        // Compared at once, with no waiting: the wheel changes the zoom directly and does not
        // glide.
        QCOMPARE(view.camera().zoom, before + 0.5);
        const QPointF still = view.viewPosition(pointed);
        QVERIFY(std::abs(still.x() - 450) < 0.01 && std::abs(still.y() - 100) < 0.01);
        QCOMPARE(moved.last().at(0).toBool(), true);
    }

    void doubleClickZoomsInOneLevel()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(14, 11587, 6028));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const GeoPoint clicked = view.pointAt({100, 300});
        // Clicked away from the middle, so the centre has to move for this point to keep its
        // place.
        QTest::mouseDClick(&view, Qt::LeftButton, {}, {100, 300});
        QTRY_COMPARE(view.camera().zoom, 15.0);
        const QPointF at = view.viewPosition(clicked);
        QVERIFY(std::abs(at.x() - 100) < 0.01 && std::abs(at.y() - 300) < 0.01);
        DS::setReduceMotion(true);
        QTest::mouseDClick(&view, Qt::LeftButton, {}, {100, 300});
        // With motion reduced there is no glide, so the new zoom is there as soon as the click has
        // been handled.
        QCOMPARE(view.camera().zoom, 16.0);
    }

    void zoomStaysInItsRange()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        // Both ends are limits and not errors: a zoom of 25 becomes 19, and one of 1 becomes 3.
        view.setZoomRange(3, 19);
        view.jumpTo({42.87, 74.57}, 25);
        QCOMPARE(view.camera().zoom, 19.0);
        view.jumpTo({42.87, 74.57}, 1);
        QCOMPARE(view.camera().zoom, 3.0);
        // The default range goes past the deepest tiles.
        TileMapView free(nullptr, &source);
        free.jumpTo({42.87, 74.57}, 21.5);
        QCOMPARE(free.camera().zoom, 21.5);
    }

    void aNonInteractiveMapIgnoresTheUser()
    {
        TileSource source(QString{});
        QWidget page;
        // The page owns the view and deletes it. The parent also stands for a scrolling page that
        // the map is placed on.
        auto* view = new TileMapView(&page, &source);
        view->setInteractive(false);
        view->setCamera(middleOf(14, 11587, 6028));
        view->resize(300, 200);
        page.resize(300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const MapCamera before = view->camera();
        QTest::mousePress(view, Qt::LeftButton, {}, {100, 100});
        QTest::mouseMove(view, {150, 150});
        QTest::mouseRelease(view, Qt::LeftButton, {}, {150, 150});
        QTest::mouseDClick(view, Qt::LeftButton, {}, {100, 100});
        QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        // The wheel event is left unaccepted, so the parent has the chance to scroll with it.
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(view->camera(), before);
    }

    void glidesAndJumps()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.jumpTo({42.8746, 74.5698}, 12);
        // The spies are made after the jump above, so they see the glide alone.
        QSignalSpy finished(&view, &TileMapView::glideFinished);
        QSignalSpy moved(&view, &TileMapView::cameraChanged);
        view.glideTo({42.80, 74.60}, 15);
        QVERIFY(view.isGliding());
        // glideTo() leaves the camera where it is; the first step comes later from the event loop.
        QCOMPARE(view.camera().zoom, 12.0);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!view.isGliding());
        QCOMPARE(view.camera().zoom, 15.0);
        QVERIFY(std::abs(view.camera().center.latitude - 42.80) < 1e-9);
        // More than two changes show that the camera went through steps and did not jump to the
        // target.
        QVERIFY(moved.size() > 2);
        for (const auto& m : moved)
            QCOMPARE(m.at(0).toBool(), false);
        // A press stops a glide where it is; no "finished".
        view.glideTo({42.90, 74.50}, 12);
        QTest::mousePress(&view, Qt::LeftButton, {}, {200, 150});
        QTest::mouseRelease(&view, Qt::LeftButton, {}, {200, 150});
        QVERIFY(!view.isGliding());
        // Gives a glide that had not really stopped the time to go on and report its end.
        QTest::qWait(400);
        QCOMPARE(finished.size(), 1);
        // The glide was heading from 15 to 12. Stopped near its start, the camera must still be
        // above 14.
        QVERIFY(view.camera().zoom > 14);
        // With motion reduced a glide is a jump.
        DS::setReduceMotion(true);
        view.glideTo({10, 20}, 5);
        QVERIFY(!view.isGliding());
        QCOMPARE(view.camera().zoom, 5.0);
        // A jump in place of a glide also reports its end, so code waiting for glideFinished works
        // with either setting.
        QCOMPARE(finished.size(), 2);
    }

    void glideTakesTheShortWayRound()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        view.resize(400, 300);
        view.jumpTo({0, 179}, 4);
        double furthest = 0;
        connect(&view, &TileMapView::cameraChanged, &view, [&] {
            const double lon = view.camera().center.longitude;
            // Distance from the start at longitude 179, also measured across the meridian: -179 +
            // 181 = 2. On the short way it never exceeds 2; going round by longitude 0 it would
            // reach 179.
            furthest = std::max(furthest, std::min(std::abs(lon - 179), std::abs(lon + 181)));
        });
        view.glideTo({0, -179}, 4, 100);
        QTRY_VERIFY(!view.isGliding());
        QVERIFY(std::abs(view.camera().center.longitude + 179) < 1e-9);
        QVERIFY2(furthest <= 2 + 1e-9, qPrintable(QString::number(furthest)));
    }

    void readyOnceShown()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        QSignalSpy ready(&view, &TileMapView::ready);
        view.resize(200, 100);
        // Having a size is not enough: while the view is hidden, ready must not be sent.
        QTest::qWait(10);
        QCOMPARE(ready.size(), 0);
        view.show();
        QTRY_COMPARE(ready.size(), 1);
        view.resize(300, 100);
        // Neither a new size nor hiding and showing again repeats the signal, so a handler can do
        // one-time work.
        view.hide();
        view.show();
        QTest::qWait(10);
        QCOMPARE(ready.size(), 1);
        QVERIFY(view.isReady());
    }

    void pinchZoomsAndTurns()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(14, 11587, 6028));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
        const GeoPoint middle = view.pointAt({300, 200});
        // Both fingers are set in one statement, because the temporary sends its event when the
        // statement ends. Two statements would send two events.
        QTest::touchEvent(&view, device.get()).press(0, {250, 200}).press(1, {350, 200});
        // Fingers twice as far apart, turned a quarter clockwise about the same centre.
        QTest::touchEvent(&view, device.get()).move(0, {300, 150}).move(1, {300, 250});
        // The fingers go from 100 px to 200 px apart, a factor of 2, which is log2(2) = 1 level:
        // from 14 to 15. The second finger moves from right of the first to below it, a quarter
        // turn clockwise.
        QTest::touchEvent(&view, device.get()).move(0, {300, 100}).move(1, {300, 300});
        QTest::touchEvent(&view, device.get()).release(0, {300, 100}).release(1, {300, 300});
        QVERIFY(std::abs(view.camera().zoom - 15) < 1e-9);
        QVERIFY2(std::abs(view.camera().rotation - 90) < 1e-6, qPrintable(QString::number(view.camera().rotation)));
        const QPointF still = view.viewPosition(middle);
        QVERIFY(std::abs(still.x() - 300) < 0.01 && std::abs(still.y() - 200) < 0.01);
        // Turning can be switched off.
        view.setRotationEnabled(false);
        // The same quarter turn without a change of distance. The rotation must stay at the 90
        // reached before, neither growing nor going back to 0.
        QTest::touchEvent(&view, device.get()).press(0, {250, 200}).press(1, {350, 200});
        QTest::touchEvent(&view, device.get()).move(0, {300, 150}).move(1, {300, 250});
        QTest::touchEvent(&view, device.get()).release(0, {300, 150}).release(1, {300, 250});
        QVERIFY(std::abs(view.camera().rotation - 90) < 1e-6);
    }

    void markersExistOnlyInView()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(14, 11587, 6028));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Counts the calls of the build functions, and so shows which markers were given a widget.
        int built = 0;
        QList<MapMarker> markers;
        const GeoPoint centre = view.camera().center;
        // At zoom 14 a degree of longitude is about 11651 px. The nearest of the others, 0.51
        // degrees away, is some 5900 px to the east of a view 600 px wide.
        for (int i = 0; i < 200; ++i) {
            MapMarker m;
            m.id = u"m"_s + QString::number(i);
            // One marker near the centre, the rest spread far to the east.
            m.point = i == 0 ? centre : GeoPoint{centre.latitude, centre.longitude + 0.5 + i * 0.01};
            m.build = [&built] {
                ++built;
                auto* w = new QWidget;
                w->setFixedSize(40, 40);
                return w;
            };
            markers.append(m);
        }
        view.setMarkers(markers);
        // The widgets are made inside setMarkers(), so the count can be checked straight away.
        QCOMPARE(built, 1);
        QWidget* first = view.markerWidget(u"m0"_s);
        QVERIFY(first);
        // The 40 px widget spans 280 to 319 around x = 300. QRect rounds its centre down, which
        // gives 299, and 199 in the same way for y.
        QCOMPARE(first->geometry().center(), QPoint(299, 199));
        QVERIFY(!view.markerWidget(u"m5"_s));
        // Moving the camera east brings others in and sends the first away.
        view.jumpTo(markers[5].point, 14);
        QVERIFY(view.markerWidget(u"m5"_s));
        QTRY_VERIFY(!first || !first->isVisible());
        QVERIFY(!view.markerWidget(u"m0"_s));
        // Markers are 0.01 degrees or about 117 px apart, so just a few fit into the view, far
        // from the 200 in the list.
        QVERIFY(view.findChildren<QWidget*>().size() < 40);
        // A kept id keeps its widget; a dropped one goes.
        QWidget* fifth = view.markerWidget(u"m5"_s);
        const int before = built;
        // Markers are matched by id: this one has the id of a widget already there, so its build
        // function is not called again.
        view.setMarkers({markers[5]});
        QCOMPARE(view.markerWidget(u"m5"_s), fifth);
        QCOMPARE(built, before);
        view.setMarkers({});
        QVERIFY(!view.markerWidget(u"m5"_s));
    }

    // Later markers are drawn above earlier ones, also when an earlier one comes into view later;
    // markers replaced while the camera moves are placed for the new camera only.
    void markersStackInListOrder()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        view.setCamera(middleOf(14, 11587, 6028));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const GeoPoint centre = view.camera().center;
        const GeoPoint east{centre.latitude, centre.longitude + 1};
        QStringList built;
        auto marker = [&built](const QString& id, const GeoPoint& at) {
            MapMarker m;
            m.id = id;
            m.point = at;
            // The id is captured by value because build runs after this helper has returned; built
            // is a reference to the list of the test.
            m.build = [&built, id] {
                built << id;
                auto* w = new QWidget;
                w->setObjectName(id);
                w->setFixedSize(40, 40);
                return w;
            };
            return m;
        };
        // "low" is out of view at first; "top" is in view.
        view.setMarkers({marker(u"low"_s, east), marker(u"top"_s, centre)});
        QCOMPARE(built, QStringList{u"top"_s});
        // "low" comes into view now and is built after "top", though it stands before it in the
        // list. The order of building must not decide which is on top.
        view.setMarkers({marker(u"low"_s, centre), marker(u"top"_s, centre)});
        QCOMPARE(built, (QStringList{u"top"_s, u"low"_s}));
        // Both markers cover the middle of the view, and childAt() returns the uppermost child
        // there.
        QCOMPARE(view.childAt(300, 200)->objectName(), u"top"_s);

        // A handler of cameraMoving swaps the markers: the old ones are not made for the new camera.
        built.clear();
        // Out of view at first, so it has no widget yet. Building it during the move below would
        // show up in the list.
        view.setMarkers({marker(u"old"_s, east)});
        QObject guard;
        // Replaces the markers in the middle of a camera move, so the view must not go on with the
        // list it had before the signal. The guard ends the connection when it is destroyed.
        connect(&view, &TileMapView::cameraMoving, &guard, [&] { view.setMarkers({marker(u"new"_s, east)}); });
        view.jumpTo(east, 14);
        QCOMPARE(built, QStringList{u"new"_s});
        QVERIFY(view.markerWidget(u"new"_s));
    }

    void markersTurnWithTheMapButStayUpright()
    {
        TileSource source(QString{});
        TileMapView view(nullptr, &source);
        view.resize(400, 400);
        view.setCamera({{0, 0}, 10, 90});
        MapMarker m;
        m.id = u"north"_s;
        // World y grows to the south, so 100 px less is 100 px to the north.
        m.point = WebMercator::unproject(WebMercator::project({0, 0}, 10) + QPointF(0, -100), 10);
        m.build = [] {
            auto* w = new QWidget;
            w->setFixedSize(20, 30);
            return w;
        };
        // Moves the widget up by half its height, so that its lower edge sits on the point.
        m.offset = QPointF(0, -15);
        view.setMarkers({m});
        // North points right when turned 90° clockwise; the offset stays in view pixels.
        QCOMPARE(view.markerWidget(u"north"_s)->geometry(), QRect(290, 170, 20, 30));
    }

    void placeMap()
    {
        TileServer tiles;
        QVERIFY(tiles.start());
        TileSource source(tiles.tileTemplate());
        PlaceMap map(42.8746, 74.6122, 180, nullptr, &source);
        map.resize(380, 180);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QCOMPARE(map.height(), 180);
        QCOMPARE(map.camera(), (MapCamera{{42.8746, 74.6122}, 16, 0}));
        QCOMPARE(map.attribution(), u"OpenStreetMap"_s);
        QCOMPARE(map.markers().size(), 1);
        QWidget* pin = map.markerWidget(u"place"_s);
        QVERIFY(pin);
        QCOMPARE(pin->size(), QSize(40, 40));
        // The 40 px pin spans 170 to 209 and 70 to 109 around the middle 190, 90; QRect rounds the
        // centre down.
        QCOMPARE(pin->geometry().center(), QPoint(189, 89));
        // Mouse events pass through the pin, so a drag that begins on it still moves the map.
        QVERIFY(pin->testAttribute(Qt::WA_TransparentForMouseEvents));
        QWidget* label = map.findChild<QWidget*>(u"mapAttribution"_s);
        QVERIFY(label && label->isVisible());
        // The label lies inside the lower right corner: less than 50 px from the right edge and 20
        // px from the bottom.
        QVERIFY(label->geometry().right() < 380 && label->geometry().right() > 330);
        QVERIFY(label->geometry().bottom() < 180 && label->geometry().bottom() > 160);
        // The user may move it; it never moves by itself.
        QTest::mousePress(&map, Qt::LeftButton, {}, {100, 90});
        QTest::mouseMove(&map, {140, 90});
        QTest::mouseRelease(&map, Qt::LeftButton, {}, {140, 90}, 1000);
        // Dragging to the right shows land further west, so the centre's longitude falls. The
        // place itself goes from x = 190 to 230.
        QVERIFY(map.camera().center.longitude < 74.6122);
        QVERIFY(std::abs(map.viewPosition({42.8746, 74.6122}).x() - 230) < 0.5);
        QTRY_VERIFY(std::all_of(map.visibleTiles().cbegin(), map.visibleTiles().cend(), [&source](const TileKey& k) {
            return source.state(k) == TileSource::State::ready;
        }));
        // Corners are rounded: the corner pixel is not the tile's.
        const QImage shot = map.grab().toImage();
        // Depending on what lies behind the corner, it is either see-through or has another colour
        // than the tile; both count as rounded.
        QVERIFY(shot.pixelColor(0, 0).alpha() < 255 || !similar(shot.pixelColor(0, 0), shot.pixelColor(20, 20)));
    }

private:
    // One recorder serves all tests: it is handed over once at the start and reset before each
    // test.
    RecordingHaptics m_haptics;
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestTileMap)
#include "test_tile_map.moc"
