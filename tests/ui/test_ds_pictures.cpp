/*
 * Follows a picture from its text to the screen: dataImage() turns a text into a shared
 * ImageSource, the avatar, photo and cover controls show it, and the pager lays several out as
 * pages. Other tests cover status marks, ratings, stars, the stat tile and the logo. Network cases
 * run against a local FakeServer, and imageBaseUrl decides where "/uploads/" paths point, so it
 * has to be set before such a text is first looked up. Sources are remembered by text, which is
 * why each fetching test uses paths of its own.
 */
#include "ui/data_image.h"
#include "ui/ds.h"
#include "ui/ds_avatar.h"
#include "ui/ds_marks.h"
#include "ui/ds_picture.h"
#include "ui/ds_tiles.h"
#include "ui/photo_pager.h"
#include "ui_test_util.h"

#include "support/fake_server.h"

#include <QtCore/QBuffer>
#include <QtGui/QAccessible>
#include <QtGui/QImageReader>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One flat colour lets a test sample any point of the shown picture. The default side of 8 is the
// size that classifiesPictureTexts() expects back.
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
    // A new QImage holds undefined pixels until it is filled. At one bit per pixel even 4096 by
    // 4096 takes only 2 MiB.
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString dataText(const QByteArray& bytes, const QString& type = u"image/png"_s)
{
    return u"data:"_s + type + u";base64,"_s + QString::fromLatin1(bytes.toBase64());
}

// A greyscale picture whose header claims the given size; the pixels are left out.
QByteArray claimedSize(int w, int h)
{
    // The binary PGM header is followed by just 64 bytes of pixels. At one byte per pixel, a claim
    // of 30000 by 30000 would need 900,000,000 bytes, so a decoder that trusted the header would
    // try to reserve that much.
    return "P5\n" + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n255\n" + QByteArray(64, '\x7f');
}

QAccessibleInterface* acc(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

QColor pixelAt(QWidget* w, QPoint at)
{
    // grab() renders the widget even when it was never shown, so most callers skip show(). The
    // point is in image pixels, which match widget coordinates only at a device pixel ratio of 1.
    return w->grab().toImage().pixelColor(at);
}

// Compares each channel on its own and ignores alpha, so a caller that cares about transparency
// must check it separately. With the default tolerance a red of 120 matches 128, but 119 does not.
bool near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestDsPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    void init()
    {
        resetKit(m_haptics);
        // A fixed base lets the table rows expect exact addresses. Tests that really fetch replace
        // it with the address of their own server.
        imageBaseUrl = [] { return u"http://127.0.0.1:1"_s; };
    }
    // Qt Test runs this after a failed test as well, so the address of a stopped server does not
    // outlive the test that set it.
    void cleanup() { imageBaseUrl = [] { return QString(); }; }

    void classifiesPictureTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind"); // none, web, data
        QTest::addColumn<QString>("url");
        const QString png = dataText(pngBytes(Qt::red));
        QTest::addRow("empty") << QString() << u"none"_s << QString();
        QTest::addRow("web") << u"http://127.0.0.1:9/a.jpg"_s << u"web"_s << u"http://127.0.0.1:9/a.jpg"_s;
        QTest::addRow("secure web") << u"https://127.0.0.1:9/p/b.png?v=2"_s << u"web"_s
                                    << u"https://127.0.0.1:9/p/b.png?v=2"_s;
        // A prefix test for "http" would let this through; the whole scheme has to match.
        QTest::addRow("http prefix, other scheme") << u"httpx://127.0.0.1/a.png"_s << u"none"_s << QString();
        QTest::addRow("http without host") << u"http:/a.png"_s << u"none"_s << QString();
        QTest::addRow("ftp") << u"ftp://127.0.0.1/a.png"_s << u"none"_s << QString();
        QTest::addRow("file") << u"file:///etc/passwd"_s << u"none"_s << QString();
        QTest::addRow("relative path") << u"images/a.png"_s << u"none"_s << QString();
        QTest::addRow("other root path") << u"/static/a.png"_s << u"none"_s << QString();
        QTest::addRow("uploads") << u"/uploads/ab/c.jpg"_s << u"web"_s << u"http://127.0.0.1:1/uploads/ab/c.jpg"_s;
        // Only a whole ".." segment is refused; two dots within a file name are ordinary
        // characters.
        QTest::addRow("uploads, dots inside a name") << u"/uploads/a..b.jpg"_s << u"web"_s
                                                     << u"http://127.0.0.1:1/uploads/a..b.jpg"_s;
        QTest::addRow("uploads parent") << u"/uploads/../secret"_s << u"none"_s << QString();
        QTest::addRow("uploads nested parent") << u"/uploads/a/../../x"_s << u"none"_s << QString();
        QTest::addRow("uploads encoded dots") << u"/uploads/%2e%2e/secret"_s << u"none"_s << QString();
        QTest::addRow("uploads encoded slash") << u"/uploads/..%2Fsecret"_s << u"none"_s << QString();
        QTest::addRow("uploads half encoded") << u"/uploads/.%2E/secret"_s << u"none"_s << QString();
        // "%252e" decodes to "%2e" and only a second decoding gives a dot, so a check after a
        // single decoding would miss it.
        QTest::addRow("uploads double encoded") << u"/uploads/%252e%252e/secret"_s << u"none"_s << QString();
        QTest::addRow("uploads backslash") << u"/uploads/..\\secret"_s << u"none"_s << QString();
        QTest::addRow("uploads current dir") << u"/uploads/./a.jpg"_s << u"none"_s << QString();
        QTest::addRow("data png") << png << u"data"_s << QString();
        // Reuses the payload after the comma of the good text but names no media type. The bytes
        // decide whether it is a picture, as the plain text labelled image/png below shows from
        // the other side.
        QTest::addRow("data without type") << u"data:;base64,"_s + png.mid(png.indexOf(u',') + 1) << u"data"_s
                                           << QString();
        QTest::addRow("data without comma") << u"data:image/png;base64"_s << u"none"_s << QString();
        QTest::addRow("data bad base64") << u"data:image/png;base64,@@@not*base64"_s << u"none"_s << QString();
        QTest::addRow("data not a picture") << dataText("hello, world") << u"none"_s << QString();
        QTest::addRow("data empty") << u"data:image/png;base64,"_s << u"none"_s << QString();
        QTest::addRow("data huge sides") << dataText(claimedSize(30000, 30000), u"image/x-pgm"_s) << u"none"_s
                                         << QString();
        // 8000 by 8000 is 64,000,000 pixels, well above the 4096 by 4096 (16,777,216) that
        // decodeRefusesHugeDimensions() finds to be the most allowed.
        QTest::addRow("data too many pixels") << dataText(claimedSize(8000, 8000), u"image/x-pgm"_s) << u"none"_s
                                              << QString();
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
            // Asking twice covers the remembered answer as well as the first one.
            QVERIFY(!dataImage(text)); // and it stays nothing
            return;
        }
        QVERIFY(source);
        QCOMPARE(source->isWeb(), kind == "web"_L1);
        if (kind == "web"_L1) {
            QCOMPARE(source->url().toString(), url);
            QCOMPARE(source->state(), ImageSource::State::idle); // nothing is fetched until shown
        } else {
            // A data text carries its own bytes, so its source is ready at once, without load() or
            // a turn of the event loop.
            QVERIFY(source->isReady());
            QCOMPARE(source->image().size(), QSize(8, 8));
        }
        QCOMPARE(dataImage(text), source); // the same source, not built or decoded again
    }

    // A data text beyond the size limit is refused before decoding.
    void refusesAnOversizedDataText()
    {
        // Base64 writes 3 bytes as 4 characters, and the 8 extra characters stand for 6 more
        // bytes. That outweighs what the integer division drops: a limit of 10 would give 10 / 3 *
        // 4 + 8 = 20 characters, or 15 bytes.
        const QString text = u"data:image/png;base64,"_s + QString(DataImage::maxBytes / 3 * 4 + 8, u'A');
        QVERIFY(!dataImage(text));
    }

    // Header sizes beyond the limits are refused before any pixel memory is taken.
    void decodeRefusesHugeDimensions_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        QTest::addRow("small png") << pngBytes(Qt::blue, 16) << true;
        // The limit itself is still allowed; the next two rows go one pixel past it, once in each
        // direction.
        QTest::addRow("widest side") << monoPng(DataImage::maxSide, 1) << true;
        QTest::addRow("too wide") << monoPng(DataImage::maxSide + 1, 1) << false;
        QTest::addRow("too tall") << monoPng(1, DataImage::maxSide + 1) << false;
        // 4096 * 4096 is 16,777,216 pixels and passes. One more row of pixels makes 16,781,312 and
        // is refused, although the file is complete and small in memory.
        QTest::addRow("most pixels") << monoPng(4096, 4096) << true;
        QTest::addRow("too many pixels") << monoPng(4096, 4097) << false;
        QTest::addRow("claimed wide side") << claimedSize(DataImage::maxSide + 1, 10) << false;
        QTest::addRow("huge") << claimedSize(60000, 60000) << false;
        // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes hold a valid size
        // but no usable pixels. A readable header alone must not count as a picture.
        QTest::addRow("truncated png") << pngBytes(Qt::blue, 16).left(40) << false;
        QTest::addRow("garbage") << QByteArray(300, '\x01') << false;
    }
    void decodeRefusesHugeDimensions()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QCOMPARE(!DataImage::decode(bytes).isNull(), decodes);
        // The limit belongs to QImageReader as a whole, not to one reader, and 0 would mean no
        // limit, so both ends of the range are checked.
        QVERIFY(QImageReader::allocationLimit() > 0);
        QVERIFY(QImageReader::allocationLimit() <= DataImage::allocationLimitMb);
    }

    // Before the store sets the base, an uploads path resolves to itself and never loads.
    void uploadsPathWithoutBaseStandsForItself()
    {
        imageBaseUrl = [] { return QString(); };
        ImageSource* source = dataImage(u"/uploads/before-load.png"_s);
        QVERIFY(source);
        QCOMPARE(source->url().toString(), u"/uploads/before-load.png"_s);
        source->load();
        // The state is compared without waiting, so load() has to report this failure before it
        // returns.
        QCOMPARE(source->state(), ImageSource::State::failed);
    }

    // Two avatars of one address share one fetch; the request carries no token or cookie; a later
    // avatar gets the remembered picture without another request.
    void fetchesOncePerAddressWithoutToken()
    {
        FakeServer server;
        QVERIFY(server.start());
        // The held reply stays back until releaseHeld(), so both avatars are built while the one
        // fetch is still under way.
        server.on("GET", "/uploads/p1.png")
            .reply(FakeReply::raw(200, pngBytes(Qt::green), "image/png").held());
        const QString base = server.baseUrl();
        // Captured by value, because the function stays in imageBaseUrl after this local is gone,
        // until cleanup() replaces it.
        imageBaseUrl = [base] { return base; };
        DSAvatar a(u"Анна"_s, 40, u"/uploads/p1.png"_s);
        DSAvatar b(u"Бек"_s, 40, u"/uploads/p1.png"_s);
        QVERIFY(server.waitForRequests(1));
        QVERIFY(!a.showsPhoto());
        server.releaseHeld();
        QTRY_VERIFY(a.showsPhoto() && b.showsPhoto());
        DSAvatar c(u"Ира"_s, 32, u"/uploads/p1.png"_s);
        // Checked with no event loop turn in between: the third avatar must find the picture
        // already there, even at another size.
        QVERIFY(c.showsPhoto());
        // Gives a stray second request time to reach the server; without the pause the count could
        // be read too early and look right.
        QTest::qWait(50);
        QCOMPARE(server.count(), 1);
        const RecordedRequest& r = server.last();
        QVERIFY(!r.hasHeader("authorization"));
        QVERIFY(!r.hasHeader("cookie"));
        QVERIFY(near(pixelAt(&a, {20, 8}), Qt::green));
    }

    // Initials stay when the photo cannot be had: an error status, a non-picture, a redirect to
    // another origin, a refused connection.
    void avatarFallsBackToInitials_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("elsewhere");
        // The body is a good picture, so only the 404 status can make this fail. The next row is
        // the reverse: status 200 and a picture type, but bytes that are no picture.
        QTest::addRow("not found") << QByteArray("/uploads/f1.png") << 404 << pngBytes(Qt::green) << false;
        QTest::addRow("not a picture") << QByteArray("/uploads/f2.png") << 200 << QByteArray("<html>") << false;
        // For a redirect the test builds its own reply, so the status and body in this row are not
        // used.
        QTest::addRow("other origin") << QByteArray("/uploads/f3.png") << 302 << QByteArray() << true;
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
        // The other server would hand out a good picture. If the redirect were followed, the
        // avatar would show it and the request count checked below would not stay at 0.
        other.on("GET", "/p.png").always(FakeReply::raw(200, pngBytes(Qt::green), "image/png"));
        if (elsewhere)
            server.on("GET", path).always(FakeReply::redirect(other.url(u"/p.png"_s).toEncoded()));
        else
            server.on("GET", path).always(FakeReply::raw(status, body, "image/png"));
        const QString base = server.baseUrl();
        imageBaseUrl = [base] { return base; };
        const QString name = u"Анна Петрова"_s;
        DSAvatar avatar(name, 40, QString::fromLatin1(path));
        // The same text gives the source that the avatar already uses, so the test can wait for
        // its state directly. Waiting matters, since the avatar shows no photo before the failure
        // either.
        ImageSource* source = dataImage(QString::fromLatin1(path));
        QVERIFY(source);
        QTRY_COMPARE(source->state(), ImageSource::State::failed);
        QVERIFY(!avatar.showsPhoto());
        QCOMPARE(other.count(), 0);
        // Near the top edge, the fallback shows the tone that DS::toneFor() picks for the name.
        QVERIFY(near(pixelAt(&avatar, {20, 3}), DS::toneFor(name)));
    }

    // A failed fetch is tried again when another control shows the picture.
    void failedFetchIsTriedAgain()
    {
        FakeServer server;
        QVERIFY(server.start());
        // Replies are handed out in order: the first fetch gets the 503, the second the picture.
        server.on("GET", "/uploads/retry.png")
            .reply(FakeReply::raw(503, "busy", "text/plain"))
            .reply(FakeReply::raw(200, pngBytes(Qt::green), "image/png"));
        const QString base = server.baseUrl();
        imageBaseUrl = [base] { return base; };
        DSPhoto first(u"/uploads/retry.png"_s);
        QTRY_COMPARE(dataImage(u"/uploads/retry.png"_s)->state(), ImageSource::State::failed);
        // Building a second control is what starts the new fetch; the first one does not retry by
        // itself.
        DSPhoto second(u"/uploads/retry.png"_s);
        QTRY_VERIFY(second.showsPicture());
        // Both controls share one source, so the retry also fills the control whose own fetch had
        // failed.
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
        // Made with new so that they can be deleted at a chosen moment, after the request has
        // arrived and before the held reply goes out.
        auto* photo = new DSPhoto(address, 96);
        auto* cover = new DSCover(u"s1"_s, u"Маникюр"_s, 130, address);
        QVERIFY(server.waitForRequests(1));
        delete photo;
        delete cover;
        server.releaseHeld();
        // The source outlives both controls and still takes the picture in. If it kept using a
        // deleted control, the arrival would touch freed memory.
        QTRY_VERIFY(dataImage(address)->isReady());
        QCOMPARE(server.count(), 1);
    }

    void photoPlaceholderAndTap()
    {
        int taps = 0;
        // The text names no picture, so the placeholder is shown, and the tap must work on it all
        // the same. The callback is also what makes the control a button to screen readers; the
        // photo below has none and reads as a graphic.
        DSPhoto none(u"nothing"_s, 96, [&] { ++taps; });
        none.show();
        QVERIFY(!none.showsPicture());
        QTest::mouseClick(&none, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(acc(&none)->role(), QAccessible::Button);
        DSPhoto shown(dataText(pngBytes(Qt::green)), 72);
        QVERIFY(shown.showsPicture());
        QCOMPARE(shown.size(), QSize(72, 72));
        QVERIFY(near(pixelAt(&shown, {36, 36}), Qt::green));
        QCOMPARE(acc(&shown)->role(), QAccessible::Graphic);
    }

    // Without a photo the cover shows the seed's gradient; with one, the photo.
    void coverGradientOrPhoto()
    {
        DSCover plain(u"place-7"_s, u"Маникюр"_s, 130);
        plain.resize(360, 130);
        // One pixel in from the corner the gradient has already begun to blend, hence the wider
        // tolerance of 12 around its starting colour.
        QVERIFY(near(pixelAt(&plain, {1, 1}), DS::gradientFor(u"place-7"_s).from, 12));
        // The seed is the same as for the plain cover, so the blue found below can only come from
        // the photo.
        DSCover photo(u"place-7"_s, u"Маникюр"_s, 130, dataText(pngBytes(Qt::blue)));
        photo.resize(360, 130);
        QVERIFY(photo.showsPicture());
        QVERIFY(near(pixelAt(&photo, {300, 100}), Qt::blue));
    }

    void statusMarks_data()
    {
        QTest::addColumn<BookingStatus>("status");
        QTest::addColumn<QString>("icon");
        // The colour is stored by name and not by value, since each colour function answers for
        // the theme in force when it is called.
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
        // The name must also exist in the icon set; a matching text alone would not prove that the
        // mark can be drawn.
        QVERIFY(DS::hasIcon(statusIcon(status)));
        for (bool dark : {false, true}) {
            DS::applyTheme(dark);
            // A name not listed here falls through to inkSecondary, so a new colour in the table
            // needs a branch of its own.
            const QColor expected = colour == "orange"_L1  ? DS::orange()
                                    : colour == "green"_L1 ? DS::green()
                                    : colour == "blue"_L1  ? DS::blue()
                                    : colour == "red"_L1   ? DS::red()
                                                           : DS::palette().inkSecondary;
            QCOMPARE(statusColor(status), expected);
        }
        // Puts the light theme back after the loop has ended on the dark one.
        DS::applyTheme(false);
        QVERIFY(statusColor(BookingStatus::completed) != statusColor(BookingStatus::canceled));
    }

    void ratingText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addRow("nothing yet") << 0.0 << 0 << u"—"_s;
        // A score of zero or less shows a dash, but the count is still appended. A count of 0
        // drops the brackets, as the first and last rows show.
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
        // A score above the row is cut to 5, both in the painted stars and in the text that is
        // read out.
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
            // near() ignores alpha, so opacity is checked too. Comparing with i < filled also
            // proves that the stars past the score are hollow.
            QCOMPARE(near(centre, DS::star(), 40) && centre.alpha() > 200, i < filled);
        }
        QCOMPARE(acc(&row)->text(QAccessible::Name), QString::number(filled) + u" из 5"_s);
        // The same widget must now answer in English, so the text has to be made when it is asked
        // for and not stored when the row is built.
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
        QVERIFY(pager->page(0)->hasPicture());
        // The page without a picture still counts. Dropping it would shift the blue picture to
        // index 1 and break the match between the list and the page numbers.
        QVERIFY(!pager->page(1)->hasPicture());
        QVERIFY(pager->page(2)->hasPicture());
        QVERIFY(!pager->nextButton()->isVisible());
        // Waits, because the pager may take the size of the window only after some events have
        // run.
        QTRY_COMPARE(pager->geometry(), window.rect());
        delete pager;
        // An empty list opens nothing and returns null, so a caller has to check the pointer
        // before using it.
        QVERIFY(!showPhotos(&window, {}, 0));
        // An index past the end opens the last page: 7 with three photos becomes 2.
        PhotoPager* clamped = showPhotos(&window, photos, 7);
        QCOMPARE(clamped->currentIndex(), 2);
        delete clamped;
    }

    void pagerPagesWithKeysAndButtons()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        // None of these texts is a picture, which shows that paging depends only on the number of
        // pages.
        PhotoPager* pager = showPhotos(&window, {u"a"_s, u"b"_s, u"c"_s}, 1);
        QTest::keyClick(pager, Qt::Key_Left);
        QCOMPARE(pager->currentIndex(), 0);
        // At the first page another Left neither wraps round to the last page nor closes the
        // pager.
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
        // The pager deletes itself some time after closing. QPointer turns null at that moment,
        // which the test waits for below. It opens on page 1 so that Alt+Left taken for plain Left
        // would show as a move to page 0.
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
        // The signal has to arrive while the input is still being handled, before the pager is
        // gone. The second count at the end makes sure that the deletion does not send it again.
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
        // The pager uses 56 pixels of the height for itself, so 656 leaves a page of 800 by 600
        // and puts its centre at (400, 300).
        window.resize(800, 656);
        window.show();
        PhotoPager* pager = showPhotos(&window, {dataText(pngBytes(Qt::red, 400)), dataText(pngBytes(Qt::blue))}, 0);
        QTRY_COMPARE(pager->geometry(), window.rect());
        PhotoPage* page = pager->page(0);
        QCOMPARE(page->size(), QSize(800, 600));
        QCOMPARE(page->pictureRect().size(), QSizeF(400, 400)); // smaller than the page: its own size
        QTest::mouseDClick(page, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(page->zoom(), PhotoPage::doubleClickZoom);
        // The pan is compared with the value from before the drag, so the check does not depend on
        // where the double click left it. The move from (400, 300) to (460, 330) must add exactly
        // (60, 30).
        const QPointF before = page->pan();
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(400, 300));
        QTest::mouseMove(page, QPoint(460, 330));
        QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(460, 330));
        QCOMPARE(page->pan(), before + QPointF(60, 30));
        QCOMPARE(pager->currentIndex(), 0); // panning is not paging
        // A second double click undoes the zoom and also clears the pan, so the picture is centred
        // again.
        QTest::mouseDClick(page, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(page->zoom(), 1.0);
        QCOMPARE(page->pan(), QPointF());

        // 120 is one notch of a usual wheel. Without Ctrl it must leave the zoom alone; the event
        // below turns two notches with Ctrl held.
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
        // The page just left is the one checked: it must be back at its own scale when the user
        // returns to it.
        QCOMPARE(page->zoom(), 1.0);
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
        // The page is 456 by 356 - 56 = 300, so the height decides. The 600 pixel square is halved
        // to 300 by 300 and keeps its shape.
        QCOMPARE(pager->page(0)->pictureRect().size(), QSizeF(300, 300));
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
        // The stretch takes up the spare height of the 400 pixel holder. Without it the tile would
        // be pulled taller and the upper height bound below would fail.
        column->addStretch(1);
        // With ample room the value keeps its full size of 22; at a width of 120 it must be
        // smaller but still above zero.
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
        // With no children, a screen reader meets the value and its label as one text and does not
        // stop at each part.
        QCOMPARE(a->childCount(), 0);
    }

    void brandLogoShowsTheBundledPicture()
    {
        QVERIFY(!BrandLogo::picture().isNull());
        BrandLogo logo(112);
        QCOMPARE(logo.size(), QSize(112, 112));
        // An opaque pixel proves that something was painted, since an empty widget could have the
        // right size too.
        QVERIFY(pixelAt(&logo, {56, 20}).alpha() > 200);
    }

private:
    // Handed to the kit by address in initTestCase(), so it is a member and lives as long as the
    // test object.
    RecordingHaptics m_haptics;
};

QTEST_MAIN(TestDsPictures)
#include "test_ds_pictures.moc"
