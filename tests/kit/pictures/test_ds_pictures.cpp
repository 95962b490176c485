#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_marks.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds.h"
#include "kit/pictures/data_image.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_pager.h"
#include "support/ui_test_util.h"

#include "support/fake_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QAccessible>
#include <QtGui/QImageReader>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray pngBytes(const QColor& color, int side = 8)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A complete one-bit picture: little memory, so only the size limits can refuse it.
QByteArray monoPng(int w, int h)
{
    QImage image(w, h, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Three upright bands, red, green and blue from the left.
QImage bands(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 3, h, Qt::red);
    p.fillRect(w / 3, 0, w - 2 * (w / 3), h, Qt::green);
    p.fillRect(w - w / 3, 0, w / 3, h, Qt::blue);
    return image;
}

// A JPEG that records an orientation (6: turn a quarter clockwise to show it).
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray(6, '\0');
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(app1.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    return jpeg.left(2) + segment + app1 + jpeg.mid(2);
}

QString dataText(const QByteArray& bytes, const QString& type = u"image/png"_s)
{
    return u"data:"_s + type + u";base64,"_s + QString::fromLatin1(bytes.toBase64());
}

// A greyscale picture whose header claims the given size; the pixels are left out.
QByteArray claimedSize(int w, int h)
{
    return "P5\n" + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n255\n" + QByteArray(64, '\x7f');
}

QAccessibleInterface* acc(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// A paint device that records the pixmaps drawn on it: where, and which part of them.
class DrawRecorder : public QPaintDevice {
public:
    struct Draw {
        QRectF target;
        QSize pixmap;
        QRectF source;
    };
    QList<Draw> draws;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 400;
        case PdmHeight: return 400;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(DrawRecorder* device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
        {
            m_device->draws.append({r, pm.size(), sr});
        }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        Type type() const override { return User; }

    private:
        DrawRecorder* m_device;
    };
    mutable Engine m_engine{this};
};

// Holds every picture thread until released.
class PoolBlock {
public:
    PoolBlock()
    {
        QThreadPool* pool = DataImage::threads();
        m_count = pool->maxThreadCount();
        for (int i = 0; i < m_count; ++i)
            pool->start([gate = m_gate] {
                gate->started.release();
                gate->go.acquire();
            }, INT_MAX);
        m_gate->started.acquire(m_count);
    }
    ~PoolBlock() { release(); }
    void release()
    {
        m_gate->go.release(m_count);
        m_count = 0;
    }

private:
    // Shared with the blocking tasks: one still waking from its wait after the block is gone keeps
    // the semaphores alive.
    struct Gate {
        QSemaphore started;
        QSemaphore go;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    int m_count = 0;
};

QColor pixelAt(QWidget* w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

bool near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

Q_DECLARE_METATYPE(PictureTarget)

class TestDsPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    void init()
    {
        resetKit(m_haptics);
        imageBaseUrl = [] { return u"http://127.0.0.1:1"_s; };
        Pictures::setBudget(Pictures::defaultBudget);
        Pictures::clear();
    }
    void cleanup()
    {
        QTRY_VERIFY(Pictures::isIdle());
        imageBaseUrl = [] { return QString(); };
    }

    void classifiesPictureTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind"); // none, web, data, bad data (fails when first shown)
        QTest::addColumn<QString>("url");
        const QString png = dataText(pngBytes(Qt::red));
        QTest::addRow("empty") << QString() << u"none"_s << QString();
        QTest::addRow("web") << u"http://127.0.0.1:9/a.jpg"_s << u"web"_s << u"http://127.0.0.1:9/a.jpg"_s;
        QTest::addRow("secure web") << u"https://127.0.0.1:9/p/b.png?v=2"_s << u"web"_s
                                    << u"https://127.0.0.1:9/p/b.png?v=2"_s;
        QTest::addRow("http prefix, other scheme") << u"httpx://127.0.0.1/a.png"_s << u"none"_s << QString();
        QTest::addRow("http without host") << u"http:/a.png"_s << u"none"_s << QString();
        QTest::addRow("ftp") << u"ftp://127.0.0.1/a.png"_s << u"none"_s << QString();
        QTest::addRow("file") << u"file:///etc/passwd"_s << u"none"_s << QString();
        QTest::addRow("relative path") << u"images/a.png"_s << u"none"_s << QString();
        QTest::addRow("other root path") << u"/static/a.png"_s << u"none"_s << QString();
        QTest::addRow("uploads") << u"/uploads/ab/c.jpg"_s << u"web"_s << u"http://127.0.0.1:1/uploads/ab/c.jpg"_s;
        QTest::addRow("uploads, dots inside a name") << u"/uploads/a..b.jpg"_s << u"web"_s
                                                     << u"http://127.0.0.1:1/uploads/a..b.jpg"_s;
        QTest::addRow("uploads parent") << u"/uploads/../secret"_s << u"none"_s << QString();
        QTest::addRow("uploads nested parent") << u"/uploads/a/../../x"_s << u"none"_s << QString();
        QTest::addRow("uploads encoded dots") << u"/uploads/%2e%2e/secret"_s << u"none"_s << QString();
        QTest::addRow("uploads encoded slash") << u"/uploads/..%2Fsecret"_s << u"none"_s << QString();
        QTest::addRow("uploads half encoded") << u"/uploads/.%2E/secret"_s << u"none"_s << QString();
        QTest::addRow("uploads double encoded") << u"/uploads/%252e%252e/secret"_s << u"none"_s << QString();
        QTest::addRow("uploads backslash") << u"/uploads/..\\secret"_s << u"none"_s << QString();
        QTest::addRow("uploads current dir") << u"/uploads/./a.jpg"_s << u"none"_s << QString();
        QTest::addRow("data png") << png << u"data"_s << QString();
        QTest::addRow("data without type") << u"data:;base64,"_s + png.mid(png.indexOf(u',') + 1) << u"data"_s
                                           << QString();
        QTest::addRow("data without comma") << u"data:image/png;base64"_s << u"none"_s << QString();
        QTest::addRow("data empty") << u"data:image/png;base64,"_s << u"none"_s << QString();
        QTest::addRow("data bad base64") << u"data:image/png;base64,@@@not*base64"_s << u"bad data"_s << QString();
        QTest::addRow("data not a picture") << dataText("hello, world") << u"bad data"_s << QString();
        QTest::addRow("data truncated picture") << dataText(pngBytes(Qt::red, 64).left(80)) << u"bad data"_s
                                                << QString();
        QTest::addRow("data huge sides") << dataText(claimedSize(30000, 30000), u"image/x-pgm"_s) << u"bad data"_s
                                         << QString();
        QTest::addRow("data too many pixels") << dataText(claimedSize(8000, 8000), u"image/x-pgm"_s)
                                              << u"bad data"_s << QString();
        QTest::addRow("javascript") << u"javascript:alert(1)"_s << u"none"_s << QString();
    }
    void classifiesPictureTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, url);
        ImageSource* source = dataImage(text);
        if (kind == "none"_L1) {
            QVERIFY(!source);
            QVERIFY(!dataImage(text)); // and it stays nothing
            return;
        }
        QVERIFY(source);
        QCOMPARE(source->isWeb(), kind == "web"_L1);
        QCOMPARE(source->state(), ImageSource::State::idle); // nothing is fetched or decoded until shown
        QCOMPARE(dataImage(text), source); // the same source, not built again
        if (kind == "web"_L1) {
            QCOMPARE(source->url().toString(), url);
            return;
        }
        const qint64 used = Pictures::usedBytes();
        {
            DSPhoto photo(text, 40);
            if (kind == "data"_L1) {
                QTRY_VERIFY(photo.showsPicture());
                QVERIFY(source->isReady());
                QCOMPARE(source->ownSize(), QSize(8, 8));
                QCOMPARE(photo.picture().pixmap().size(), QSize(40, 40));
                QCOMPARE(dataImage(text), source);
                return;
            }
            QTRY_COMPARE(source->state(), ImageSource::State::failed);
            QVERIFY(!photo.showsPicture());
        }
        // The failure is remembered for the text, and costs the cache nothing.
        QVERIFY(!dataImage(text));
        QCOMPARE(Pictures::usedBytes(), used);
        DSPhoto again(text, 40);
        QVERIFY(!again.picture().source());
        QCOMPARE(source->state(), ImageSource::State::failed);
    }

    // A data text is remembered by a digest: once the controls showing it are gone and other
    // pictures were looked up, nothing of the text stays with the pictures (only its decoded
    // pictures, in the bounded cache). Shown again, the same source decodes it again.
    void dataTextsAreNotKept()
    {
        QString text = dataText(pngBytes(QColor(12, 34, 56), 16));
        ImageSource* source = nullptr;
        {
            DSPhoto photo(text, 40);
            QTRY_VERIFY(photo.showsPicture());
            source = photo.picture().source();
            QVERIFY(source);
        }
        // Other pictures pass through the lookups.
        QList<QString> others;
        for (int i = 0; i < 12; ++i) {
            others.append(dataText(pngBytes(QColor(i * 20, 10, 10), 8)));
            QVERIFY(dataImage(others.last()));
        }
        QVERIFY(text.isDetached());
        QVERIFY(source->text().isEmpty());
        // A copy of the same text with characters of its own finds the same source, and shows at
        // a size never decoded before.
        const QString copy = QString(text.constData(), text.size());
        QVERIFY(copy.constData() != text.constData());
        QCOMPARE(dataImage(copy), source);
        Pictures::clear();
        DSPhoto again(copy, 52);
        QTRY_VERIFY(again.showsPicture());
        QCOMPARE(again.picture().pixmap().size(), QSize(52, 52));
    }

    // A data text beyond the size limit is refused before decoding.
    void refusesAnOversizedDataText()
    {
        const QString text = u"data:image/png;base64,"_s + QString(DataImage::maxBytes / 3 * 4 + 8, u'A');
        QVERIFY(!dataImage(text));
    }

    // Header sizes beyond the limits are refused before any pixel memory is taken.
    void decodeRefusesHugeDimensions_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        QTest::addRow("small png") << pngBytes(Qt::blue, 16) << true;
        QTest::addRow("widest side") << monoPng(DataImage::maxSide, 1) << true;
        QTest::addRow("too wide") << monoPng(DataImage::maxSide + 1, 1) << false;
        QTest::addRow("too tall") << monoPng(1, DataImage::maxSide + 1) << false;
        QTest::addRow("most pixels") << monoPng(4096, 4096) << true;
        QTest::addRow("too many pixels") << monoPng(4096, 4097) << false;
        QTest::addRow("claimed wide side") << claimedSize(DataImage::maxSide + 1, 10) << false;
        QTest::addRow("huge") << claimedSize(60000, 60000) << false;
        QTest::addRow("truncated png") << pngBytes(Qt::blue, 16).left(40) << false;
        QTest::addRow("garbage") << QByteArray(300, '\x01') << false;
    }
    void decodeRefusesHugeDimensions()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QCOMPARE(!DataImage::decode(bytes).isNull(), decodes);
        QVERIFY(QImageReader::allocationLimit() > 0);
        QVERIFY(QImageReader::allocationLimit() <= DataImage::allocationLimitMb);
        // Scaled while decoding, and off the event loop: the same limits hold.
        const PictureTarget target{QSize(32, 32), PictureFit::cover, 1};
        QCOMPARE(!DataImage::decode(bytes, target).isNull(), decodes);
        std::optional<Picture> got;
        const PictureRequest request = Pictures::decode(u"test:limits"_s, bytes, target,
                                                        [&](const Picture& p) { got = p; });
        // The largest pictures allowed take seconds to scale on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 60000);
        QCOMPARE(!got->isNull(), decodes);
        if (decodes)
            QCOMPARE(got->pixmap.size(), QSize(32, 32));
        Pictures::forget(u"test:limits"_s);
    }

    // A stricter allocation limit set elsewhere is kept.
    void keepsAStricterAllocationLimit()
    {
        const int before = QImageReader::allocationLimit();
        const auto restore = qScopeGuard([before] { QImageReader::setAllocationLimit(before); });
        QImageReader::setAllocationLimit(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"allocation limit"_s));
        QVERIFY(DataImage::decode(pngBytes(Qt::red, 1500)).isNull());
        QCOMPARE(QImageReader::allocationLimit(), 1);
    }

    // The result has the target's size: cover fills and crops at the centre, contain fits inside
    // and never enlarges; a recorded orientation is applied; the pixel ratio is carried.
    void decodeScalesToTheTarget_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<QSize>("own");
        QTest::addColumn<QSize>("result");
        QTest::addColumn<QPoint>("at");    // a pixel of the result (in device pixels)...
        QTest::addColumn<QColor>("colour"); // ...and its colour
        const QByteArray png = encoded(bands(300, 100), "PNG");
        const QByteArray jpeg = encoded(bands(300, 100), "JPEG", 95);
        const auto cover = [](int w, int h, qreal dpr = 1) { return PictureTarget{QSize(w, h), PictureFit::cover, dpr}; };
        const auto contain = [](int w, int h) { return PictureTarget{QSize(w, h), PictureFit::contain, 1}; };
        QTest::addRow("png cover square") << png << cover(96, 96) << QSize(300, 100) << QSize(96, 96) << QPoint(2, 48)
                                          << QColor(Qt::green);
        QTest::addRow("png cover right edge") << png << cover(96, 96) << QSize(300, 100) << QSize(96, 96)
                                              << QPoint(93, 48) << QColor(Qt::green);
        QTest::addRow("jpeg cover square") << jpeg << cover(96, 96) << QSize(300, 100) << QSize(96, 96)
                                           << QPoint(4, 48) << QColor(Qt::green);
        QTest::addRow("cover wide strip") << png << cover(360, 40) << QSize(300, 100) << QSize(360, 40)
                                          << QPoint(5, 20) << QColor(Qt::red);
        QTest::addRow("cover enlarges") << pngBytes(Qt::blue, 8) << cover(40, 40) << QSize(8, 8) << QSize(40, 40)
                                        << QPoint(20, 20) << QColor(Qt::blue);
        QTest::addRow("cover enlarges a thin strip's middle") << encoded(bands(3000, 3), "PNG") << cover(30, 30)
                                                            << QSize(3000, 3) << QSize(30, 30) << QPoint(2, 15)
                                                            << QColor(Qt::green);
        QTest::addRow("cover at ratio 2") << png << PictureTarget::forBox(QSizeF(48, 48), 2, PictureFit::cover)
                                          << QSize(300, 100) << QSize(96, 96) << QPoint(93, 48) << QColor(Qt::green);
        QTest::addRow("contain shrinks") << png << contain(150, 150) << QSize(300, 100) << QSize(150, 50)
                                         << QPoint(140, 25) << QColor(Qt::blue);
        QTest::addRow("contain never enlarges") << png << contain(800, 600) << QSize(300, 100) << QSize(300, 100)
                                                << QPoint(5, 5) << QColor(Qt::red);
        QTest::addRow("contain longest side") << encoded(bands(1200, 900), "JPEG", 90) << contain(500, 500)
                                              << QSize(1200, 900) << QSize(500, 375) << QPoint(250, 180)
                                              << QColor(Qt::green);
        QTest::addRow("own size") << png << PictureTarget{} << QSize(300, 100) << QSize(300, 100) << QPoint(295, 5)
                                  << QColor(Qt::blue);
        const QByteArray turned = withOrientation(jpeg, 6);
        QTest::addRow("turned, contain") << turned << contain(150, 150) << QSize(100, 300) << QSize(50, 150)
                                         << QPoint(25, 5) << QColor(Qt::red);
        QTest::addRow("turned, cover") << turned << cover(50, 50) << QSize(100, 300) << QSize(50, 50)
                                       << QPoint(25, 45) << QColor(Qt::green);
        QTest::addRow("turned, own size") << turned << PictureTarget{} << QSize(100, 300) << QSize(100, 300)
                                          << QPoint(50, 295) << QColor(Qt::blue);
    }
    void decodeScalesToTheTarget()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        QFETCH(QSize, own);
        QFETCH(QSize, result);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        QSize told;
        const QImage image = DataImage::decode(bytes, target, &told);
        QCOMPARE(told, own);
        QCOMPARE(image.size(), result);
        QCOMPARE(image.devicePixelRatio(), target.dpr);
        QVERIFY2(near(image.pixelColor(at), colour, 40), qPrintable(image.pixelColor(at).name()));
    }

    // Before the store sets the base, an uploads path resolves to itself and never loads.
    void uploadsPathWithoutBaseStandsForItself()
    {
        imageBaseUrl = [] { return QString(); };
        ImageSource* source = dataImage(u"/uploads/before-load.png"_s);
        QVERIFY(source);
        QCOMPARE(source->url().toString(), u"/uploads/before-load.png"_s);
        source->load();
        QCOMPARE(source->state(), ImageSource::State::failed);
    }

    // Viewers of one address share one fetch, and viewers of one size one decode; the request
    // carries no token or cookie; a later viewer gets the remembered picture without another
    // request, and a viewer at a new size is made from the kept bytes.
    void fetchesOncePerAddressWithoutToken()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", "/uploads/p1.png")
            .reply(FakeReply::raw(200, pngBytes(Qt::green, 200), "image/png").held());
        const QString base = server.baseUrl();
        imageBaseUrl = [base] { return base; };
        DSAvatar a(u"Анна"_s, 40, u"/uploads/p1.png"_s);
        DSAvatar b(u"Бек"_s, 40, u"/uploads/p1.png"_s);
        DSPhoto photo(u"/uploads/p1.png"_s, 96);
        QVERIFY(server.waitForRequests(1));
        QVERIFY(!a.showsPhoto());
        server.releaseHeld();
        QTRY_VERIFY(a.showsPhoto() && b.showsPhoto() && photo.showsPicture());
        QTRY_VERIFY(Pictures::isIdle());
        QCOMPARE(Pictures::count(), 3); // the bytes, the 40 px and the 96 px pictures
        DSAvatar c(u"Ира"_s, 40, u"/uploads/p1.png"_s);
        QVERIFY(c.showsPhoto()); // from the cache, at once
        DSAvatar d(u"Ира"_s, 32, u"/uploads/p1.png"_s);
        QTRY_VERIFY(d.showsPhoto());
        QCOMPARE(d.photo().pixmap().size(), QSize(32, 32));
        QTRY_VERIFY(Pictures::isIdle());
        QCOMPARE(server.count(), 1);
        const RecordedRequest& r = server.last();
        QVERIFY(!r.hasHeader("authorization"));
        QVERIFY(!r.hasHeader("cookie"));
        QVERIFY(near(pixelAt(&a, {20, 8}), Qt::green));
    }

    // Once the kept bytes are evicted, a new size fetches the address again; a viewer showing the
    // picture already does not.
    void evictedBytesAreFetchedAgain()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", "/uploads/again.png").always(FakeReply::raw(200, pngBytes(Qt::green, 100), "image/png"));
        const QString base = server.baseUrl();
        imageBaseUrl = [base] { return base; };
        DSAvatar a(u"Анна"_s, 40, u"/uploads/again.png"_s);
        QTRY_VERIFY(a.showsPhoto());
        Pictures::clear();
        a.setPhotoUrl(u"/uploads/again.png"_s); // shown again as it is: nothing to fetch
        QTRY_VERIFY(Pictures::isIdle());
        QCOMPARE(server.count(), 1);
        DSAvatar b(u"Бек"_s, 56, u"/uploads/again.png"_s);
        QTRY_VERIFY(b.showsPhoto());
        QCOMPARE(server.count(), 2);
        QVERIFY(a.showsPhoto()); // what a viewer shows stays with it
    }

    // Initials stay when the photo cannot be had: an error status, a non-picture, a redirect to
    // another origin, a body past the size limit.
    void avatarFallsBackToInitials_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("elsewhere");
        QTest::addRow("not found") << QByteArray("/uploads/f1.png") << 404 << pngBytes(Qt::green) << false;
        QTest::addRow("not a picture") << QByteArray("/uploads/f2.png") << 200 << QByteArray("<html>") << false;
        QTest::addRow("other origin") << QByteArray("/uploads/f3.png") << 302 << QByteArray() << true;
        // Past the limit the download stops: sent slowly, the whole body would take half a minute.
        QTest::addRow("too large") << QByteArray("/uploads/f4.png") << 200
                                   << pngBytes(Qt::green) + QByteArray(DataImage::maxBytes, '\0') << false;
    }
    void avatarFallsBackToInitials()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, elsewhere);
        FakeServer server;
        FakeServer other;
        QVERIFY(server.start());
        QVERIFY(other.start());
        other.on("GET", "/p.png").always(FakeReply::raw(200, pngBytes(Qt::green), "image/png"));
        if (elsewhere)
            server.on("GET", path).always(FakeReply::redirect(other.url(u"/p.png"_s).toEncoded()));
        else if (body.size() > DataImage::maxBytes)
            server.on("GET", path).always(FakeReply::raw(status, body, "image/png").trickle(64 * 1024, 100));
        else
            server.on("GET", path).always(FakeReply::raw(status, body, "image/png"));
        const QString base = server.baseUrl();
        imageBaseUrl = [base] { return base; };
        const QString name = u"Анна Петрова"_s;
        DSAvatar avatar(name, 40, QString::fromLatin1(path));
        ImageSource* source = dataImage(QString::fromLatin1(path));
        QVERIFY(source);
        QTRY_COMPARE(source->state(), ImageSource::State::failed);
        QVERIFY(!avatar.showsPhoto());
        QCOMPARE(other.count(), 0);
        QVERIFY(near(pixelAt(&avatar, {20, 3}), DS::toneFor(name)));
    }

    // A failed fetch, or fetched bytes that are no picture, are tried again when the picture is
    // next shown, not before.
    void failedFetchIsTriedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("server busy") << 503 << QByteArray("busy");
        QTest::addRow("not a picture") << 200 << QByteArray("<html>");
    }
    void failedFetchIsTriedAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeServer server;
        QVERIFY(server.start());
        const QByteArray path = "/uploads/retry-" + QByteArray::number(status) + ".png";
        server.on("GET", path)
            .reply(FakeReply::raw(status, body, "text/plain"))
            .reply(FakeReply::raw(200, pngBytes(Qt::green), "image/png"));
        const QString base = server.baseUrl();
        imageBaseUrl = [base] { return base; };
        const QString text = QString::fromLatin1(path);
        DSPhoto first(text);
        QTRY_COMPARE(dataImage(text)->state(), ImageSource::State::failed);
        first.repaint(); // painting alone does not try again
        QTRY_VERIFY(Pictures::isIdle());
        QCOMPARE(server.count(), 1);
        DSPhoto second(text);
        QTRY_VERIFY(second.showsPicture());
        QVERIFY(first.showsPicture());
        QCOMPARE(server.count(), 2);
    }

    // A control that goes away while its picture is on the way does not break its arrival.
    void controlGoneBeforeThePictureArrives()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", "/gone.png").reply(FakeReply::raw(200, pngBytes(Qt::green), "image/png").held());
        const QString address = server.url(u"/gone.png"_s).toString();
        auto* photo = new DSPhoto(address, 96);
        auto* cover = new DSCover(u"s1"_s, u"Маникюр"_s, 130, address);
        QVERIFY(server.waitForRequests(1));
        delete photo;
        delete cover;
        server.releaseHeld();
        QTRY_VERIFY(dataImage(address)->isReady());
        QCOMPARE(server.count(), 1);
    }

    // A viewer gone before its decode begins, or after it ended but before the picture is
    // handed over: nothing reaches it; another viewer of the same picture still gets it.
    void viewerGoneBeforeTheDecodeFinishes_data()
    {
        QTest::addColumn<bool>("decoded"); // whether the decode ran before the viewer went
        QTest::addColumn<bool>("another");  // whether a second viewer stays
        QTest::addRow("before it begins") << false << false;
        QTest::addRow("before it begins, another stays") << false << true;
        QTest::addRow("before it is handed over") << true << false;
        QTest::addRow("before it is handed over, another stays") << true << true;
    }
    void viewerGoneBeforeTheDecodeFinishes()
    {
        QFETCH(bool, decoded);
        QFETCH(bool, another);
        const QString text = dataText(encoded(bands(90 + int(decoded) * 3 + int(another), 60), "PNG"));
        auto block = std::make_unique<PoolBlock>();
        auto* gone = new DSPhoto(text, 72);
        std::unique_ptr<DSPhoto> stays(another ? new DSPhoto(text, 72) : nullptr);
        if (decoded) {
            block.reset();
            DataImage::threads()->waitForDone(); // decoded; the hand-over waits on the event loop
        }
        delete gone;
        block.reset();
        QTRY_VERIFY(Pictures::isIdle());
        if (another) {
            QVERIFY(stays->showsPicture());
            QCOMPARE(stays->picture().pixmap().size(), QSize(72, 72));
        }
        // A decode nobody waits for any more is skipped; one that ran is kept for later.
        QCOMPARE(Pictures::count(), decoded || another ? 1 : 0);
    }

    // The cache keeps what was used last within its byte budget; a picture larger than the budget
    // is delivered but not kept; a smaller budget evicts at once.
    void cacheEvictsByBytes()
    {
        const QByteArray bytes = pngBytes(Qt::blue, 64);
        const PictureTarget target{QSize(32, 32), PictureFit::cover, 1};
        const qint64 each = 32 * 32 * 4;
        Pictures::setBudget(3 * each);
        const auto decodeOne = [&](const QString& key, const PictureTarget& t) {
            std::optional<Picture> got;
            const PictureRequest r = Pictures::decode(key, bytes, t, [&](const Picture& p) { got = p; });
            return QTest::qWaitFor([&] { return got.has_value(); }) ? *got : Picture{};
        };
        for (int i = 0; i < 3; ++i)
            QVERIFY(!decodeOne(u"test:lru%1"_s.arg(i), target).isNull());
        QCOMPARE(Pictures::usedBytes(), 3 * each);
        QVERIFY(!Pictures::find(u"test:lru0"_s, target).isNull()); // used now: the last to go
        QVERIFY(!decodeOne(u"test:lru3"_s, target).isNull());
        QCOMPARE(Pictures::count(), 3);
        QVERIFY(Pictures::usedBytes() <= Pictures::budget());
        QVERIFY(Pictures::find(u"test:lru1"_s, target).isNull());
        QVERIFY(!Pictures::find(u"test:lru0"_s, target).isNull());
        QVERIFY(!Pictures::find(u"test:lru3"_s, target).isNull());

        const Picture big = decodeOne(u"test:big"_s, {QSize(64, 64), PictureFit::cover, 1});
        QCOMPARE(big.pixmap.size(), QSize(64, 64));
        QVERIFY(Pictures::find(u"test:big"_s, {QSize(64, 64), PictureFit::cover, 1}).isNull());
        QCOMPARE(Pictures::count(), 3);

        Pictures::setBudget(each);
        QCOMPARE(Pictures::count(), 1);
        QVERIFY(Pictures::usedBytes() <= each);
    }

    // A cached picture is answered on the next turn, never inside the call; requests for one key
    // and target share a decode; a dropped request is never answered.
    void requestsAreAnsweredLater()
    {
        const QByteArray bytes = pngBytes(Qt::red, 16);
        const PictureTarget target{QSize(16, 16), PictureFit::cover, 1};
        int first = 0, second = 0, dropped = 0;
        PictureRequest a = Pictures::decode(u"test:later"_s, bytes, target, [&](const Picture&) { ++first; });
        PictureRequest b = Pictures::decode(u"test:later"_s, bytes, target, [&](const Picture&) { ++second; });
        PictureRequest c = Pictures::decode(u"test:later"_s, bytes, target, [&](const Picture&) { ++dropped; });
        QVERIFY(a.isPending() && b.isPending());
        c.reset();
        QTRY_VERIFY(first == 1 && second == 1);
        QVERIFY(!a.isPending());
        QTRY_VERIFY(Pictures::isIdle());
        QCOMPARE(dropped, 0);
        QCOMPARE(Pictures::count(), 1);
        int again = 0;
        const PictureRequest d = Pictures::decode(u"test:later"_s, bytes, target, [&](const Picture& p) {
            QVERIFY(!p.isNull());
            ++again;
        });
        QCOMPARE(again, 0);
        QTRY_COMPARE(again, 1);
    }

    // What a control paints is the pixmap made for its box, drawn without scaling; a new box gets
    // a new picture, and the old one stands in meanwhile.
    void paintsThePictureMadeForTheBox_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QSize>("box");
        QTest::addRow("photo") << u"photo"_s << QSize(96, 96);
        QTest::addRow("avatar") << u"avatar"_s << QSize(40, 40);
        QTest::addRow("cover") << u"cover"_s << QSize(360, 130);
    }
    void paintsThePictureMadeForTheBox()
    {
        QFETCH(QString, control);
        QFETCH(QSize, box);
        const QString text = dataText(encoded(bands(900, 300), "JPEG", 90), u"image/jpeg"_s);
        std::unique_ptr<QWidget> widget;
        PictureLink* link = nullptr;
        if (control == "photo"_L1) {
            auto* w = new DSPhoto(text, box.width());
            link = &w->picture();
            widget.reset(w);
        } else if (control == "avatar"_L1) {
            auto* w = new DSAvatar(u"Анна"_s, box.width(), text);
            link = &w->photo();
            widget.reset(w);
        } else {
            auto* w = new DSCover(u"s"_s, u"Маникюр"_s, box.height(), text);
            link = &w->picture();
            widget.reset(w);
        }
        widget->resize(box);
        widget->show();
        QTRY_VERIFY(link->hasPicture());
        QCOMPARE(link->pixmap().size(), box);
        QCOMPARE(link->ownSize(), QSize(900, 300));
        DrawRecorder recorder;
        widget->render(&recorder);
        QCOMPARE(recorder.draws.size(), 1);
        QCOMPARE(recorder.draws[0].pixmap, box);
        QCOMPARE(recorder.draws[0].target.size(), QSizeF(box));
        QCOMPARE(recorder.draws[0].source.size(), QSizeF(box));
        // The centre band fills a square box; a wide strip shows all three.
        QVERIFY(near(pixelAt(widget.get(), {box.width() / 2, box.height() / 2}), Qt::green, 40));
        if (control == "cover"_L1) {
            QVERIFY(near(pixelAt(widget.get(), {4, 60}), Qt::red, 40));
            widget->resize(480, box.height());
            QCOMPARE(link->pixmap().size(), box); // the old one stands in...
            QTRY_COMPARE(link->pixmap().size(), QSize(480, box.height())); // ...until the new one is made
        }
    }

    void photoPlaceholderAndTap()
    {
        int taps = 0;
        DSPhoto none(u"nothing"_s, 96, [&] { ++taps; });
        none.show();
        QVERIFY(!none.showsPicture());
        QTest::mouseClick(&none, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(acc(&none)->role(), QAccessible::Button);
        DSPhoto shown(dataText(pngBytes(Qt::green)), 72);
        QTRY_VERIFY(shown.showsPicture());
        QCOMPARE(shown.size(), QSize(72, 72));
        QVERIFY(near(pixelAt(&shown, {36, 36}), Qt::green));
        QCOMPARE(acc(&shown)->role(), QAccessible::Graphic);
    }

    // Without a photo the cover shows the seed's gradient; with one, the photo.
    void coverGradientOrPhoto()
    {
        DSCover plain(u"place-7"_s, u"Маникюр"_s, 130);
        plain.resize(360, 130);
        QVERIFY(near(pixelAt(&plain, {1, 1}), DS::gradientFor(u"place-7"_s).from, 12));
        DSCover photo(u"place-7"_s, u"Маникюр"_s, 130, dataText(pngBytes(Qt::blue)));
        photo.resize(360, 130);
        photo.show();
        QTRY_VERIFY(photo.showsPicture());
        QVERIFY(near(pixelAt(&photo, {300, 100}), Qt::blue));
    }

    // A cover paints every pixel: a photo with see-through parts lies on the gradient, not on
    // whatever was painted there before.
    void coverUnderASeeThroughPhoto()
    {
        QImage clear(8, 8, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        clear.save(&buffer, "PNG");
        DSCover cover(u"place-7"_s, u"Маникюр"_s, 130, dataText(bytes));
        cover.resize(360, 130);
        cover.show();
        QTRY_VERIFY(cover.showsPicture());
        QVERIFY(cover.testAttribute(Qt::WA_OpaquePaintEvent));
        QVERIFY(near(pixelAt(&cover, {1, 1}), DS::gradientFor(u"place-7"_s).from, 12));
    }

    void statusMarks_data()
    {
        QTest::addColumn<BookingStatus>("status");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("colour"); // which colour function
        QTest::addRow("pendingApproval") << BookingStatus::pendingApproval << u"schedule"_s << u"orange"_s;
        QTest::addRow("pendingMove") << BookingStatus::pendingMove << u"schedule"_s << u"orange"_s;
        QTest::addRow("booked") << BookingStatus::booked << u"check_circle_outlined"_s << u"green"_s;
        QTest::addRow("moved") << BookingStatus::moved << u"check_circle_outlined"_s << u"green"_s;
        QTest::addRow("inProgress") << BookingStatus::inProgress << u"sync"_s << u"blue"_s;
        QTest::addRow("readyForPayment") << BookingStatus::readyForPayment << u"sync"_s << u"blue"_s;
        QTest::addRow("completed") << BookingStatus::completed << u"verified_outlined"_s << u"inkSecondary"_s;
        QTest::addRow("canceled") << BookingStatus::canceled << u"cancel_outlined"_s << u"red"_s;
        QTest::addRow("noShow") << BookingStatus::noShow << u"cancel_outlined"_s << u"red"_s;
    }
    void statusMarks()
    {
        QFETCH(BookingStatus, status);
        QFETCH(QString, icon);
        QFETCH(QString, colour);
        QCOMPARE(statusIcon(status), icon);
        QVERIFY(DS::hasIcon(statusIcon(status)));
        for (bool dark : {false, true}) {
            DS::applyTheme(dark);
            const QColor expected = colour == "orange"_L1  ? DS::orange()
                                    : colour == "green"_L1 ? DS::green()
                                    : colour == "blue"_L1  ? DS::blue()
                                    : colour == "red"_L1   ? DS::red()
                                                           : DS::palette().inkSecondary;
            QCOMPARE(statusColor(status), expected);
        }
        DS::applyTheme(false);
        QVERIFY(statusColor(BookingStatus::completed) != statusColor(BookingStatus::canceled));
    }

    void ratingText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addRow("nothing yet") << 0.0 << 0 << u"—"_s;
        QTest::addRow("negative") << -1.0 << 4 << u"— (4)"_s;
        QTest::addRow("rounded") << 4.27 << 3 << u"4.3 (3)"_s;
        QTest::addRow("whole") << 5.0 << 1 << u"5.0 (1)"_s;
        QTest::addRow("no count") << 4.8 << 0 << u"4.8"_s;
    }
    void ratingText()
    {
        QFETCH(double, value);
        QFETCH(int, count);
        QFETCH(QString, text);
        DSRating rating(value, count);
        QCOMPARE(rating.text(), text);
        QCOMPARE(acc(&rating)->text(QAccessible::Name), text);
        QVERIFY(rating.sizeHint().width() > 15);
    }

    // Stars up to the score are filled in the star colour; the row is read as "N of 5".
    void starsFillAndRead_data()
    {
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("filled");
        QTest::addRow("none") << 0 << 0;
        QTest::addRow("four") << 4 << 4;
        QTest::addRow("all") << 5 << 5;
        QTest::addRow("above five") << 9 << 5;
    }
    void starsFillAndRead()
    {
        QFETCH(int, stars);
        QFETCH(int, filled);
        DSStars row(stars);
        QCOMPARE(row.size(), QSize(80, 16));
        const QImage image = row.grab().toImage();
        for (int i = 0; i < 5; ++i) {
            // The centre of a filled star is painted; an outlined one is hollow there.
            const QColor centre = image.pixelColor(i * 16 + 8, 9);
            QCOMPARE(near(centre, DS::star(), 40) && centre.alpha() > 200, i < filled);
        }
        QCOMPARE(acc(&row)->text(QAccessible::Name), QString::number(filled) + u" из 5"_s);
        isRussian = false;
        QCOMPARE(acc(&row)->text(QAccessible::Name), QString::number(filled) + u" of 5"_s);
    }

    // Opens on the asked page; a text without a picture keeps an empty page in its place.
    void pagerOpensAtIndexWithEmptyPages()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        const QStringList photos{dataText(pngBytes(Qt::red)), u"no picture"_s, dataText(pngBytes(Qt::blue))};
        PhotoPager* pager = showPhotos(&window, photos, 2);
        QVERIFY(pager);
        QCOMPARE(pager->count(), 3);
        QCOMPARE(pager->currentIndex(), 2);
        QCOMPARE(pager->indexText(), u"3 / 3"_s);
        // The page shown and its neighbour have their pictures made; the far one waits.
        QVERIFY(pager->page(2)->isWanted() && pager->page(1)->isWanted());
        QVERIFY(!pager->page(0)->isWanted());
        QTRY_VERIFY(pager->page(2)->hasPicture());
        QTRY_VERIFY(Pictures::isIdle());
        QVERIFY(!pager->page(1)->hasPicture());
        QVERIFY(!pager->page(0)->hasPicture());
        QVERIFY(!pager->nextButton()->isVisible());
        QTRY_COMPARE(pager->geometry(), window.rect());
        pager->setCurrentIndex(0);
        QTRY_VERIFY(pager->page(0)->hasPicture());
        QTRY_VERIFY(!pager->page(2)->isWanted()); // once the glide has passed page 1
        QVERIFY(!pager->page(2)->hasPicture()); // given back
        delete pager;
        QVERIFY(!showPhotos(&window, {}, 0));
        PhotoPager* clamped = showPhotos(&window, photos, 7);
        QCOMPARE(clamped->currentIndex(), 2);
        delete clamped;
    }

    void pagerPagesWithKeysAndButtons()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        PhotoPager* pager = showPhotos(&window, {u"a"_s, u"b"_s, u"c"_s}, 1);
        QTest::keyClick(pager, Qt::Key_Left);
        QCOMPARE(pager->currentIndex(), 0);
        QTest::keyClick(pager, Qt::Key_Left);
        QCOMPARE(pager->currentIndex(), 0);
        QVERIFY(!pager->isClosing());
        QTest::keyClick(pager, Qt::Key_Right);
        QTest::keyClick(pager, Qt::Key_Right);
        QCOMPARE(pager->currentIndex(), 2);
        QTest::keyClick(pager, Qt::Key_Right);
        QCOMPARE(pager->currentIndex(), 2);
        QTest::mouseClick(pager->previousButton(), Qt::LeftButton);
        QCOMPARE(pager->currentIndex(), 1);
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        QCOMPARE(pager->currentIndex(), 2);
        QCOMPARE(pager->indexText(), u"3 / 3"_s);
        delete pager;
    }

    void pagerCloses_data()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : {"escape", "alt-left", "back key", "mouse back", "cross"})
            QTest::addRow("%s", how) << QString::fromLatin1(how);
    }
    void pagerCloses()
    {
        QFETCH(QString, how);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QPointer<PhotoPager> pager = showPhotos(&window, {u"a"_s, u"b"_s}, 1);
        int closed = 0;
        connect(pager, &PhotoPager::closed, this, [&] { ++closed; });
        if (how == "escape"_L1)
            QTest::keyClick(pager, Qt::Key_Escape);
        else if (how == "alt-left"_L1)
            QTest::keyClick(pager, Qt::Key_Left, Qt::AltModifier);
        else if (how == "back key"_L1)
            QTest::keyClick(pager, Qt::Key_Back);
        else if (how == "mouse back"_L1)
            QTest::mouseClick(pager->page(1), Qt::BackButton);
        else
            QTest::mouseClick(pager->closeButton(), Qt::LeftButton);
        QCOMPARE(closed, 1);
        QVERIFY(pager->isClosing());
        QCOMPARE(pager->currentIndex(), 1); // Alt+Left closes rather than pages
        QTRY_VERIFY(!pager);
        QCOMPARE(closed, 1);
    }

    // Double click and Ctrl + wheel zoom; a drag pans only while zoomed; paging resets the zoom.
    void pagerZoomsAndPans()
    {
        QWidget window;
        window.resize(800, 656);
        window.show();
        PhotoPager* pager = showPhotos(&window, {dataText(pngBytes(Qt::red, 400)), dataText(pngBytes(Qt::blue))}, 0);
        QTRY_COMPARE(pager->geometry(), window.rect());
        PhotoPage* page = pager->page(0);
        QCOMPARE(page->size(), QSize(800, 600));
        QTRY_VERIFY(page->hasPicture());
        QCOMPARE(page->pictureRect().size(), QSizeF(400, 400)); // smaller than the page: its own size
        QCOMPARE(page->picture().pixmap().size(), QSize(400, 400));
        QTest::mouseDClick(page, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(page->zoom(), PhotoPage::doubleClickZoom);
        const QPointF before = page->pan();
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(400, 300));
        QTest::mouseMove(page, QPoint(460, 330));
        QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(460, 330));
        QCOMPARE(page->pan(), before + QPointF(60, 30));
        QCOMPARE(pager->currentIndex(), 0); // panning is not paging
        QTest::mouseDClick(page, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(page->zoom(), 1.0);
        QCOMPARE(page->pan(), QPointF());

        QWheelEvent plain(QPointF(400, 300), page->mapToGlobal(QPointF(400, 300)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &plain);
        QCOMPARE(page->zoom(), 1.0);
        QWheelEvent ctrl(QPointF(400, 300), page->mapToGlobal(QPointF(400, 300)), {}, QPoint(0, 240), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &ctrl);
        QVERIFY(page->zoom() > 1.0);
        QTest::keyClick(pager, Qt::Key_Right);
        QCOMPARE(pager->currentIndex(), 1);
        QCOMPARE(page->zoom(), 1.0);
        QCOMPARE(page->picture().pixmap().size(), QSize(400, 400)); // never beyond its own size
        delete pager;
    }

    // A big picture is scaled down to fit the page.
    void pagerFitsALargePicture()
    {
        QWidget window;
        window.resize(456, 356);
        window.show();
        PhotoPager* pager = showPhotos(&window, {dataText(pngBytes(Qt::red, 600))}, 0);
        QTRY_COMPARE(pager->geometry(), window.rect());
        PhotoPage* page = pager->page(0);
        QTRY_VERIFY(page->hasPicture());
        QCOMPARE(page->pictureRect().size(), QSizeF(300, 300));
        QCOMPARE(page->picture().pixmap().size(), QSize(300, 300)); // made at the size shown
        // Zoomed in, it is made again with more pixels, up to its own size.
        page->zoomAt(PhotoPage::doubleClickZoom, QPointF(150, 150));
        QCOMPARE(page->pictureRect().size(), QSizeF(750, 750));
        QTRY_COMPARE(page->picture().pixmap().size(), QSize(600, 600));
        page->resetZoom();
        QTRY_COMPARE(page->picture().pixmap().size(), QSize(300, 300));
        delete pager;
    }

    // A value wider than the tile shrinks instead of wrapping; the tile reads as one element.
    void statTileShrinksAWideValue()
    {
        QWidget holder;
        auto* column = new QVBoxLayout(&holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto* tile = new StatTile(u"1 234 567 890 сом"_s, u"Выручка за месяц"_s, u"payments"_s);
        column->addWidget(tile);
        column->addStretch(1);
        QCOMPARE(tile->valuePixelSize(2000), 22.0);
        const qreal narrow = tile->valuePixelSize(120);
        QVERIFY(narrow < 22.0);
        QVERIFY(narrow > 0);
        holder.resize(120, 400);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        // Icon, gap, a shrunk value line and the label: a real height, however narrow.
        QVERIFY(tile->height() >= 12 + 18 + 6 + 10 + 12);
        QVERIFY(tile->height() < 120);
        QAccessibleInterface* a = acc(tile);
        QCOMPARE(a->role(), QAccessible::StaticText);
        QCOMPARE(a->text(QAccessible::Name), u"1 234 567 890 сом\nВыручка за месяц"_s);
        QCOMPARE(a->childCount(), 0);
    }

    void brandLogoShowsTheBundledPicture()
    {
        QVERIFY(!BrandLogo::picture().isNull());
        BrandLogo logo(112);
        QCOMPARE(logo.size(), QSize(112, 112));
        QVERIFY(pixelAt(&logo, {56, 20}).alpha() > 200);
    }

private:
    RecordingHaptics m_haptics;
};

QTEST_MAIN(TestDsPictures)
#include "test_ds_pictures.moc"
