/*
 * Checks the way from picked files to picture texts: jpegDataText() for one picture, and
 * pickPhotos() for a whole pick through a fake picker. Sources are built in memory with
 * transparency, Exif, text or padding put in on purpose, and jpegOf() and pictureOf() take the
 * result apart again so that bytes, size and pixels can be compared. Refused input gives no text,
 * and one bad file empties the whole pick. init() installs a fresh fake picker for each test and
 * cleanup() removes it.
 */
#include "kit/pictures/photo_picking.h"

#include "support/fake_platform.h"
#include "support/test_util.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A failed write ends the program, so no test goes on with an empty source.
    if (!writer.write(image))
        qFatal("cannot write a test picture");
    return bytes;
}

QImage filled(int w, int h, QColor colour = QColor(90, 140, 200))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// High byte first: 0x0112 gives 01 12. Only the low 16 bits are kept.
QByteArray be16(int v)
{
    return QByteArray(1, char((v >> 8) & 0xFF)) + char(v & 0xFF);
}

// High half first: 80 gives 00 00 00 50.
QByteArray be32(quint32 v)
{
    return be16(int(v >> 16)) + be16(int(v & 0xFFFF));
}

// One IFD entry: tag, type, count and its four value bytes.
QByteArray entry(int tag, int type, quint32 count, const QByteArray& value)
{
    // A short value sits at the left and is filled up with zeros, as a big-endian file needs:
    // be16(6) becomes 00 06 00 00. A longer one is cut to four, so an entry is 12 bytes long
    // whatever it holds, and the offsets in withExif() rely on that.
    return be16(tag) + be16(type) + be32(count) + value.leftJustified(4, '\0', true);
}

// A JPEG whose Exif block says "rotate 90° clockwise to show" and holds a position.
QByteArray withExif(const QByteArray& jpeg)
{
    // TIFF offsets count from the "MM" header: IFD0 at 8 (2 entries), the GPS IFD at 38 (3 entries),
    // its latitude rationals at 80 and its datum text at 104.
    QByteArray tiff = QByteArray("MM\0\x2A", 4) + be32(8);
    // IFD0 takes 2 + 2 * 12 + 4 = 30 bytes after the 8 of the header, which puts the GPS IFD at
    // 38. Another entry here would move every offset behind it. The closing zero says that no
    // further IFD follows.
    tiff += be16(2) + entry(0x0112, 3, 1, be16(6)) + entry(0x8825, 4, 1, be32(38)) + be32(0);
    // From 38, 2 + 3 * 12 + 4 = 42 bytes lead to 80, where the rationals start. Three of them at 8
    // bytes each lead on to 104 for the text.
    tiff += be16(3) + entry(0x0001, 2, 2, QByteArray("N\0", 2)) + entry(0x0002, 5, 3, be32(80))
            + entry(0x0012, 2, 12, be32(104)) + be32(0);
    tiff += be32(42) + be32(1) + be32(52) + be32(1) + be32(30) + be32(1);
    tiff += QByteArray("SECRETPLACE\0", 12);
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    // The segment goes in right behind the two bytes that open a JPEG. Its length field counts
    // itself but not the marker, hence the + 2.
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + be16(int(app1.size()) + 2) + app1 + jpeg.mid(2);
}

// The JPEG inside a picture text, checked to be one.
QByteArray jpegOf(const std::optional<QString>& text)
{
    // No text and a text without the prefix both give empty bytes. A test that looks for something
    // absent must therefore rule out an empty result first.
    if (!text || !text->startsWith(photo::dataPrefix))
        return {};
    return QByteArray::fromBase64(text->mid(photo::dataPrefix.size()).toLatin1());
}

QImage pictureOf(const std::optional<QString>& text)
{
    QByteArray bytes = jpegOf(text);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The stored pixels are wanted as they are. If the conversion only passed the orientation flag
    // on, the reader would otherwise turn the picture itself and hide that.
    reader.setAutoTransform(false);
    // Anything but a JPEG gives a null image, whose size of 0 x 0 matches none of the expected
    // sizes.
    if (reader.format() != "jpeg")
        return {};
    return reader.read();
}

// JPEG is lossy, so each channel may be off by up to 23.
bool near(QRgb c, int r, int g, int b)
{
    return std::abs(qRed(c) - r) < 24 && std::abs(qGreen(c) - g) < 24 && std::abs(qBlue(c) - b) < 24;
}

} // namespace

class TestPhotoPicking : public QObject {
    Q_OBJECT

    FakePhotoPicker m_picker;
    QTemporaryDir m_dir;

    // Writes the bytes under the temporary directory and returns the full path. An existing file
    // of that name is replaced, and a short write ends the program.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return f.fileName();
    }

private Q_SLOTS:
    void init()
    {
        m_picker = FakePhotoPicker();
        photo::setPicker(&m_picker);
    }

    void cleanup() { photo::setPicker(nullptr); }

    void transparencyIsFlattenedOntoWhite()
    {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The temporary painter is finished at the end of this statement, so the image can be
        // encoded on the next line.
        QPainter(&image).fillRect(10, 0, 10, 20, QColor(0, 160, 0));
        const std::optional<QString> text = photo::jpegDataText(encoded(image, "png"), 1080);
        // The label is true: the bytes are a JPEG now.
        QVERIFY(jpegOf(text).startsWith("\xFF\xD8\xFF"));
        const QImage out = pictureOf(text);
        QCOMPARE(out.size(), QSize(20, 20));
        // Transparent pixels are stored as black with zero alpha, so merely dropping the alpha
        // would show black here.
        QVERIFY(near(out.pixel(2, 10), 255, 255, 255));
        QVERIFY(near(out.pixel(17, 10), 0, 160, 0));
    }

    void exifIsAppliedAndDropped()
    {
        // Red on the left, blue on the right; shown turned a quarter clockwise, red is on top.
        QImage image = filled(40, 20, Qt::blue);
        QPainter(&image).fillRect(0, 0, 20, 20, Qt::red);
        const QByteArray source = withExif(encoded(image, "jpeg"));
        // Makes sure the text is in the source, or its absence from the result would prove
        // nothing.
        QVERIFY(source.contains("SECRETPLACE"));
        const std::optional<QString> text = photo::jpegDataText(source, 1080);
        const QByteArray jpeg = jpegOf(text);
        QVERIFY(!jpeg.isEmpty());
        QVERIFY(!jpeg.contains("Exif"));
        QVERIFY(!jpeg.contains("SECRETPLACE"));
        const QImage out = pictureOf(text);
        // The stored 40 x 20 becomes 20 x 40, and the red left half becomes the upper 20 rows.
        // Rows 5 and 34 are well away from the border at 20, where JPEG mixes the two colours.
        QCOMPARE(out.size(), QSize(20, 40));
        QVERIFY(near(out.pixel(10, 5), 255, 0, 0));
        QVERIFY(near(out.pixel(10, 34), 0, 0, 255));
    }

    void textChunksAreDropped()
    {
        QImage image = filled(16, 16);
        // The PNG writer stores this as readable text, which the check on the source confirms.
        image.setText(u"Comment"_s, u"SECRETPLACE"_s);
        const QByteArray png = encoded(image, "png");
        QVERIFY(png.contains("SECRETPLACE"));
        const QByteArray jpeg = jpegOf(photo::jpegDataText(png, 1080));
        QVERIFY(!jpeg.isEmpty());
        QVERIFY(!jpeg.contains("SECRETPLACE"));
    }

    // Both sides shrink by maxSide over the longer side: 500 x 2000 at 1000 is halved to 250 x
    // 1000. For the sliver, 2 * 100 / 5000 = 0.04 would leave no width at all, so it is held at 1.
    void scaledToTheLongestSide_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<QSize>("result");
        QTest::addRow("wide") << QSize(3000, 1500) << 1080 << QSize(1080, 540);
        QTest::addRow("tall") << QSize(500, 2000) << 1000 << QSize(250, 1000);
        QTest::addRow("one over") << QSize(1081, 1081) << 1080 << QSize(1080, 1080);
        QTest::addRow("a logo") << QSize(2048, 1024) << 512 << QSize(512, 256);
        QTest::addRow("smaller is never enlarged") << QSize(300, 200) << 1080 << QSize(300, 200);
        QTest::addRow("a sliver keeps one pixel") << QSize(2, 5000) << 100 << QSize(1, 100);
    }

    void scaledToTheLongestSide()
    {
        QFETCH(QSize, source);
        QFETCH(int, maxSide);
        QFETCH(QSize, result);
        QCOMPARE(pictureOf(photo::jpegDataText(encoded(filled(source.width(), source.height()), "png"), maxSide)).size(),
                 result);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("not a picture") << QByteArray("this is not a picture at all");
        QTest::addRow("empty") << QByteArray();
        // 40 bytes hold the PNG signature and the whole size header (8 + 25 = 33), so the size can
        // be read but the pixels cannot.
        QTest::addRow("a cut-off picture") << encoded(filled(64, 64), "png").left(40);
        // Beyond the kit's picture limits (a side over 8192).
        QTest::addRow("too wide to decode") << encoded(filled(9000, 4), "png");
    }

    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!photo::jpegDataText(bytes, 1080));
        // Bytes that arrive inside a PickedFile are refused like bare ones. In the empty row there
        // is no content, so the name is taken as a path.
        QVERIFY(!photo::jpegDataText(PickedFile{u"x.png"_s, bytes}, 1080));
    }

    void files()
    {
        QVERIFY(m_dir.isValid());
        const QByteArray png = encoded(filled(40, 30), "png");
        // With empty bytes, the picture is read from the path.
        QCOMPARE(pictureOf(photo::jpegDataText(PickedFile{file(u"a.png"_s, png), {}}, 1080)).size(), QSize(40, 30));
        QVERIFY(!photo::jpegDataText(PickedFile{m_dir.filePath(u"missing.png"_s), {}}, 1080));
        QVERIFY(!photo::jpegDataText(PickedFile{m_dir.path(), {}}, 1080));
        // A file over 30 MB is refused by its size (the rest of it is a sparse hole, never read).
        QFile big(file(u"big.png"_s, png));
        QVERIFY(big.resize(photo::maxFileBytes + 1));
        QVERIFY(!photo::jpegDataText(PickedFile{big.fileName(), {}}, 1080));
        // Content handed over by the platform is held to the same size.
        QVERIFY(!photo::jpegDataText(PickedFile{u"big.png"_s, png + QByteArray(photo::maxFileBytes, '\0')}, 1080));
    }

    void aLargeCameraPhotoIsScaledWhileDecoded()
    {
        // 24 megapixels in a file over 16 MB (comment segments pad it): beyond the limits of
        // pictures from outside, within those of the user's own photos.
        QImage image(6000, 4000, QImage::Format_Grayscale8);
        image.fill(90);
        QByteArray jpeg = encoded(image, "jpeg");
        QByteArray padding;
        // The length field counts its own two bytes, and 65533 + 2 = 65535 is the most that 16
        // bits can hold.
        const QByteArray filler(65533, 'x');
        while (jpeg.size() + padding.size() < 17 * 1024 * 1024)
            padding += QByteArray("\xFF\xFE", 2) + be16(65535) + filler;
        // Comment segments may stand right behind the two opening bytes, and a decoder skips them.
        jpeg.insert(2, padding);
        QVERIFY(jpeg.size() > DataImage::maxBytes && jpeg.size() < photo::maxFileBytes);
        // The same bytes are refused under the limits for outside pictures, so the success below
        // comes from the wider ones.
        QVERIFY(DataImage::decode(jpeg).isNull());
        const QImage out = pictureOf(photo::jpegDataText(jpeg, 1080));
        // 1080 / 6000 = 0.18, and 4000 * 0.18 = 720.
        QCOMPARE(out.size(), QSize(1080, 720));
        QVERIFY(near(out.pixel(500, 300), 90, 90, 90));
    }

    void pickKeepsTheFirstOnesInOrder()
    {
        for (int w : {10, 20, 30, 40, 50})
            m_picker.next.append({u"p%1.png"_s.arg(w), encoded(filled(w, 8), "png")});
        // The fake holds five files and the limit is 2, so the surplus has to be cut after the
        // picker has answered.
        const QStringList texts = testutil::await(pickPhotos(2));
        QCOMPARE(m_picker.calls.size(), 1);
        QCOMPARE(m_picker.calls.first().limit, 2);
        QCOMPARE(m_picker.calls.first().maxSide, 1080.0);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(pictureOf(texts[0]).width(), 10);
        QCOMPARE(pictureOf(texts[1]).width(), 20);
    }

    void pickPassesTheSideOn()
    {
        m_picker.next = {{file(u"wide.png"_s, encoded(filled(1600, 800), "png")), {}}};
        // The picker gets the fraction unchanged, while the scaling works in whole pixels and
        // drops it: 1600 x 800 becomes 512 x 256.
        const QStringList texts = testutil::await(pickPhotos(1, 512.7));
        QCOMPARE(m_picker.calls.first().limit, 1);
        QCOMPARE(m_picker.calls.first().maxSide, 512.7);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(pictureOf(texts[0]).size(), QSize(512, 256));
    }

    void pickFailuresGiveNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("cancelled") << "cancel";
        QTest::addRow("the picker fails") << "fail";
        QTest::addRow("one file is not a picture") << "bad";
        QTest::addRow("one file cannot be read") << "missing";
    }

    void pickFailuresGiveNothing()
    {
        QFETCH(QString, how);
        // A cancelled pick is an empty answer, so next stays empty for that row.
        if (how != u"cancel")
            m_picker.next = {{u"a.png"_s, encoded(filled(8, 8), "png")}, {u"b.png"_s, encoded(filled(9, 9), "png")}};
        // The two good files stay queued, so an empty result can only come from the failure.
        if (how == u"fail")
            m_picker.fails = true;
        // The first file is still good in this row and the next; the empty result shows that it is
        // dropped along with the bad one.
        if (how == u"bad")
            m_picker.next[1].bytes = "<html>";
        if (how == u"missing")
            m_picker.next[1] = {m_dir.filePath(u"gone.png"_s), {}};
        QCOMPARE(testutil::await(pickPhotos(6)), QStringList());
        QCOMPARE(m_picker.calls.size(), 1);
    }

    void noPickerOrNothingToPick()
    {
        // A limit of 0 gives an empty list without asking the picker.
        QCOMPARE(testutil::await(pickPhotos(0)), QStringList());
        QVERIFY(m_picker.calls.isEmpty());
        // With no picker set, the pick ends with an empty list.
        photo::setPicker(nullptr);
        QCOMPARE(testutil::await(pickPhotos(3)), QStringList());
    }

    void convertsOffTheEventLoop()
    {
        m_picker.next = {{u"photo.png"_s, encoded(filled(4000, 3000), "png")}};
        int turns = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&turns] { ++turns; });
        // An interval of 0 fires whenever the event loop comes round, so turns counts its passes
        // while await() runs.
        ticker.start(0);
        const QStringList texts = testutil::await(pickPhotos(1));
        QCOMPARE(texts.size(), 1);
        // The event loop kept turning while the picture was decoded, scaled and encoded.
        QVERIFY(turns > 0);
    }
};

QTEST_MAIN(TestPhotoPicking)
#include "test_photo_picking.moc"
