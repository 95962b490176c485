// A picture from a server that never stops sending ends by the fetch's deadline. In a program of
// its own: the network thread an aborted transfer leaves behind trips the leak checker's thread
// walk at exit when many fetches follow it in one process.

#include "kit/pictures/data_image.h"
#include "kit/pictures/ds_picture.h"
#include "support/fake_server.h"
#include "support/ui_test_util.h"

#include <QtCore/QBuffer>
#include <QtCore/QScopeGuard>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;

namespace {

QByteArray pngOf(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestPictureDeadline : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }

    // A server that sends a picture a byte at a time, never silent long enough for the transfer
    // timeout, still ends by the fetch's deadline: the picture fails and can be tried again.
    void aDrippingServerEndsByTheDeadline()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", "/drip.png").reply(FakeReply::raw(200, pngOf(64), "image/png").trickle(1, 100));
        DataImage::setFetchDeadline(std::chrono::milliseconds(600));
        const auto reset = qScopeGuard([] { DataImage::setFetchDeadline({}); });
        const QString address = server.url(u"/drip.png"_s).toString();
        DSPhoto photo(address, 40);
        ImageSource* source = dataImage(address);
        QVERIFY(source);
        QTRY_COMPARE_WITH_TIMEOUT(source->state(), ImageSource::State::failed, 3000);
        QVERIFY(!photo.showsPicture());
    }

private:
    RecordingHaptics m_haptics;
};

QTEST_MAIN(TestPictureDeadline)
#include "test_picture_deadline.moc"
