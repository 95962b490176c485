// Incoming links: which texts count as our links, and forwarding between instances.

#include "app_links.h"
#include "ui/platform/platform_rules.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <unistd.h>

using namespace Qt::StringLiterals;

class TestPlatformLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void incomingLink_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("app link") << QByteArray("ulvo://salon/abc") << true;
        QTest::newRow("app link, more segments") << QByteArray("ulvo://salon/abc/reviews") << true;
        QTest::newRow("app link, encoded id") << QByteArray("ulvo://salon/a%2Bb") << true;
        QTest::newRow("web link") << QByteArray("https://ulvo.example/s/abc") << true;
        QTest::newRow("web link, deeper") << QByteArray("https://ulvo.example/ru/s/abc/reviews?x=1") << true;
        QTest::newRow("app link without id") << QByteArray("ulvo://salon") << false;
        QTest::newRow("app link, other host") << QByteArray("ulvo://evil/abc") << false;
        QTest::newRow("app link, port") << QByteArray("ulvo://salon:80/abc") << false;
        QTest::newRow("web link without id") << QByteArray("https://ulvo.example/s") << false;
        QTest::newRow("web link, no s") << QByteArray("https://ulvo.example/abc") << false;
        QTest::newRow("plain http") << QByteArray("http://ulvo.example/s/abc") << false;
        QTest::newRow("file") << QByteArray("file:///s/abc") << false;
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << false;
        QTest::newRow("user info") << QByteArray("https://a:b@ulvo.example/s/abc") << false;
        QTest::newRow("dot dot") << QByteArray("ulvo://salon/../etc") << false;
        QTest::newRow("encoded dot dot") << QByteArray("ulvo://salon/%2E%2E") << false;
        QTest::newRow("encoded slash") << QByteArray("ulvo://salon/a%2Fb") << false;
        QTest::newRow("encoded backslash") << QByteArray("https://ulvo.example/s/..%5C..") << false;
        QTest::newRow("empty segment") << QByteArray("ulvo://salon//abc") << false;
        QTest::newRow("control char") << QByteArray("ulvo://salon/a%00b") << false;
        QTest::newRow("space") << QByteArray("ulvo://salon/a b") << false;
        // Decoded characters that would break or reorder the text an id is shown in.
        QTest::newRow("encoded newline") << QByteArray("ulvo://salon/a%0Ab") << false;
        QTest::newRow("encoded tab") << QByteArray("https://ulvo.app/s/a%09b") << false;
        QTest::newRow("encoded space") << QByteArray("ulvo://salon/a%20b") << false;
        QTest::newRow("bidi override") << QByteArray("ulvo://salon/a%E2%80%AEb") << false;
        QTest::newRow("bidi isolate") << QByteArray("https://ulvo.app/s/%E2%81%A6x") << false;
        QTest::newRow("zero-width joiner") << QByteArray("ulvo://salon/a%E2%80%8Db") << false;
        QTest::newRow("line separator") << QByteArray("ulvo://salon/a%E2%80%A8b") << false;
        QTest::newRow("delete") << QByteArray("ulvo://salon/a%7Fb") << false;
        QTest::newRow("cyrillic id") << QByteArray("ulvo://salon/%D1%81%D0%B0%D0%BB%D0%BE%D0%BD") << true;
        QTest::newRow("not utf-8") << QByteArray("ulvo://salon/\xff\xfe") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("longest") << QByteArray("ulvo://salon/") + QByteArray(2048 - 13, 'a') << true;
        QTest::newRow("oversize") << QByteArray("ulvo://salon/") + QByteArray(2048 - 12, 'a') << false;
    }
    void incomingLink()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, accepted);
        QCOMPARE(platform_rules::incomingLink(raw).has_value(), accepted);
    }

    void utf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("abc") << true;
        QTest::newRow("two bytes") << QByteArray("\xc3\xbc") << true;
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
        QTest::newRow("lone byte") << QByteArray("\xff") << false;
        QTest::newRow("cut short") << QByteArray("a\xc3") << false;
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("above range") << QByteArray("\xf4\x90\x80\x80") << false;
    }
    void utf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(platform_rules::isValidUtf8(bytes), valid);
    }

    void initialLinkIsTheFirstLinkArgument()
    {
        AppLinks links({u"--verbose"_s, u"ulvo://evil/x"_s, u"ulvo://salon/abc"_s, u"https://x.example/s/def"_s});
        QCOMPARE(links.initialLink(), QUrl(u"ulvo://salon/abc"_s));
        AppLinks none({u"-platform"_s, u"offscreen"_s});
        QVERIFY(!none.initialLink());
    }

    void secondInstanceForwardsItsLink()
    {
        const QString name = u"ulvo-test-%1"_s.arg(QCoreApplication::applicationPid());
        AppLinks first({});
        QVERIFY(first.listen(name));
        QSignalSpy received(&first, &LinkSource::linkReceived);

        AppLinks second({u"ulvo://salon/abc"_s});
        QVERIFY(second.forwardToRunning(name));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toUrl(), QUrl(u"ulvo://salon/abc"_s));

        // A launch without a link only reaches the running instance.
        AppLinks bare({});
        QVERIFY(bare.forwardToRunning(name));
        QTest::qWait(50);
        QCOMPARE(received.size(), 1);

        // Without a running instance nothing takes the link.
        QVERIFY(!second.forwardToRunning(name + u"-none"_s));
    }

    void badMessagesAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("oversize, no end") << QByteArray(5000, 'a');
        QTest::newRow("oversize link") << QByteArray("ulvo://salon/") + QByteArray(3000, 'a') + '\n';
        QTest::newRow("other scheme") << QByteArray("file:///etc/passwd\n");
        QTest::newRow("not utf-8") << QByteArray("ulvo://salon/\xff\n");
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\n", 4);
    }
    void badMessagesAreIgnored()
    {
        QFETCH(QByteArray, message);
        const QString name = u"ulvo-test-bad-%1"_s.arg(QCoreApplication::applicationPid());
        AppLinks first({});
        QVERIFY(first.listen(name));
        QSignalSpy received(&first, &LinkSource::linkReceived);
        QLocalSocket peer;
        peer.connectToServer(name);
        QVERIFY(peer.waitForConnected(5000));
        peer.write(message);
        peer.flush();
        QTRY_VERIFY(peer.state() == QLocalSocket::UnconnectedState || peer.bytesToWrite() == 0);
        // The server is still usable after a bad peer.
        AppLinks good({u"ulvo://salon/ok"_s});
        QVERIFY(good.forwardToRunning(name));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toUrl(), QUrl(u"ulvo://salon/ok"_s));
    }

    // One name per user and profile, whatever the install: the build tree's program and an
    // installed one on one profile find each other.
    void instanceNameIsPerUserAndProfile()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString profile = root.filePath(u"profile-a/Ulvo"_s);
        QVERIFY(QDir().mkpath(profile));
        QVERIFY(QFile::link(root.filePath(u"profile-a"_s), root.filePath(u"alias"_s)));
        const QString a = AppLinks::instanceName(profile);
        QVERIFY(a.startsWith(u"ulvo-"_s));
        QVERIFY(a.contains(QString::number(::getuid())));
        QCOMPARE(AppLinks::instanceName(root.filePath(u"profile-a//Ulvo/"_s)), a);
        QCOMPARE(AppLinks::instanceName(root.filePath(u"alias/Ulvo"_s)), a); // the canonical folder
        QVERIFY(AppLinks::instanceName(root.filePath(u"profile-b/Ulvo"_s)) != a);
    }

    // The profile's lock keeps a second instance off it while the first lives; it is private.
    void profileLockIsHeldWhileTheInstanceLives()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString profile = root.filePath(u"fresh/Ulvo"_s); // a first start: not there yet
        auto first = std::make_unique<AppLinks>(QStringList{});
        QVERIFY(first->claimProfile(profile));
        QCOMPARE(QFile::permissions(profile) & 0x0077, QFileDevice::Permissions());
        const QString lock = QDir(profile).filePath(AppLinks::lockFileName);
        QCOMPARE(QFile::permissions(lock) & 0x0077, QFileDevice::Permissions());
        AppLinks second({});
        QVERIFY(!second.claimProfile(profile));
        first.reset();
        QVERIFY(second.claimProfile(profile));
    }
};

QTEST_MAIN(TestPlatformLinks)
#include "test_platform_links.moc"
