// Incoming links: which texts count as our links, and forwarding between instances.

#include "app_links.h"
#include "ui/platform/platform_rules.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;

// Checks two layers. The pure rules in platform_rules are fed raw bytes from data tables, and
// AppLinks is driven through real sockets and lock files. Several AppLinks objects in one process
// stand for separate launches of the program, one listening or holding the profile while another
// forwards or is kept out. Each such test works in its own temporary folder, so no socket or lock
// carries over to the next one.
class TestPlatformLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void incomingLink_data()
    {
        // The link is held as bytes, not as a QString, so that a row can carry input that is not
        // valid UTF-8, such as the two bare bytes further down.
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("app link") << QByteArray("ulvo://salon/abc") << true;
        QTest::newRow("app link, more segments") << QByteArray("ulvo://salon/abc/reviews") << true;
        // %2B decodes to a plus sign, which is ordinary text in an id. An escape is refused for
        // what it decodes to, not for being an escape.
        QTest::newRow("app link, encoded id") << QByteArray("ulvo://salon/a%2Bb") << true;
        QTest::newRow("web link") << QByteArray("https://ulvo.example/s/abc") << true;
        // The "s" segment need not come first: a segment before it, more after the id and a query
        // are all accepted.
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
        // Decoded, this would be a/b and one id would turn into two path segments, so the
        // separator is refused in its escaped form too.
        QTest::newRow("encoded slash") << QByteArray("ulvo://salon/a%2Fb") << false;
        QTest::newRow("encoded backslash") << QByteArray("https://ulvo.example/s/..%5C..") << false;
        QTest::newRow("empty segment") << QByteArray("ulvo://salon//abc") << false;
        QTest::newRow("control char") << QByteArray("ulvo://salon/a%00b") << false;
        QTest::newRow("space") << QByteArray("ulvo://salon/a b") << false;
        // Decoded characters that would break or reorder the text an id is shown in.
        QTest::newRow("encoded newline") << QByteArray("ulvo://salon/a%0Ab") << false;
        QTest::newRow("encoded tab") << QByteArray("https://ulvo.app/s/a%09b") << false;
        QTest::newRow("encoded space") << QByteArray("ulvo://salon/a%20b") << false;
        // The three escaped bytes are one character in UTF-8, U+202E, so the check has to look at
        // decoded characters and not at single bytes.
        QTest::newRow("bidi override") << QByteArray("ulvo://salon/a%E2%80%AEb") << false;
        QTest::newRow("bidi isolate") << QByteArray("https://ulvo.app/s/%E2%81%A6x") << false;
        QTest::newRow("zero-width joiner") << QByteArray("ulvo://salon/a%E2%80%8Db") << false;
        QTest::newRow("line separator") << QByteArray("ulvo://salon/a%E2%80%A8b") << false;
        QTest::newRow("delete") << QByteArray("ulvo://salon/a%7Fb") << false;
        // The counterpart of the refused rows above: letters outside ASCII are a valid id, so the
        // rule must not shrink to ASCII only.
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
        // Compares only whether a link came back; the URL itself is compared in the AppLinks tests
        // below.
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
        // 0xC3 opens a two-byte sequence and the text ends before its second byte, so the check
        // must not read past the end.
        QTest::newRow("cut short") << QByteArray("a\xc3") << false;
        // A two-byte spelling of the slash, U+002F, which fits in one byte. UTF-8 allows only the
        // shortest form.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
        // These bytes would give U+D800, a surrogate, which is not a character of its own and has
        // no valid UTF-8 form.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
        // This would be U+110000, one past the last code point, U+10FFFF.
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
        // The option and the ulvo link with a host other than salon are passed over, so the search
        // goes on after a refused argument instead of stopping at the first one that looks like a
        // link.
        AppLinks links({u"--verbose"_s, u"ulvo://evil/x"_s, u"ulvo://salon/abc"_s, u"https://x.example/s/def"_s});
        QCOMPARE(links.initialLink(), QUrl(u"ulvo://salon/abc"_s));
        AppLinks none({u"-platform"_s, u"offscreen"_s});
        QVERIFY(!none.initialLink());
    }

    void secondInstanceForwardsItsLink()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A full path inside the temporary folder, so the test cannot reach the socket of a
        // program the user has running.
        const QString name = dir.filePath(u"ulvo-test"_s);
        AppLinks first({});
        QVERIFY(first.listen(name));
        QSignalSpy received(&first, &LinkSource::linkReceived);

        AppLinks second({u"ulvo://salon/abc"_s});
        QVERIFY(second.forwardToRunning(name));
        // The signal may come on a later turn of the event loop, after forwardToRunning has
        // returned, so this waits for it while processing events.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toUrl(), QUrl(u"ulvo://salon/abc"_s));

        // A launch without a link only reaches the running instance.
        AppLinks bare({});
        QVERIFY(bare.forwardToRunning(name));
        // The count is already 1, so a waiting comparison would pass at once. The fixed pause
        // gives a wrongly sent second signal time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(received.size(), 1);

        // Without a running instance nothing takes the link.
        QVERIFY(!second.forwardToRunning(name + u"-none"_s));
    }

    void badMessagesAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("message");
        // No newline ends this one, so the receiver cannot count on a line end to tell it when to
        // stop.
        QTest::newRow("oversize, no end") << QByteArray(5000, 'a');
        // 13 + 3000 bytes make a link of 3013, past the limit of 2048, though it is properly ended
        // and otherwise well formed.
        QTest::newRow("oversize link") << QByteArray("ulvo://salon/") + QByteArray(3000, 'a') + '\n';
        QTest::newRow("other scheme") << QByteArray("file:///etc/passwd\n");
        QTest::newRow("not utf-8") << QByteArray("ulvo://salon/\xff\n");
        // The length is given because the text starts with a zero byte; without it QByteArray
        // would stop there and the message would be empty.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\n", 4);
    }
    void badMessagesAreIgnored()
    {
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(u"ulvo-test"_s);
        AppLinks first({});
        QVERIFY(first.listen(name));
        QSignalSpy received(&first, &LinkSource::linkReceived);
        // A bare socket instead of a second AppLinks, so that bytes no AppLinks would forward can
        // be put on the wire.
        QLocalSocket peer;
        peer.connectToServer(name);
        QVERIFY(peer.waitForConnected(5000));
        peer.write(message);
        peer.flush();
        // Either end is fine: the server may hang up on the peer, or may take all the bytes and
        // drop them.
        QTRY_VERIFY(peer.state() == QLocalSocket::UnconnectedState || peer.bytesToWrite() == 0);
        // The server is still usable after a bad peer.
        AppLinks good({u"ulvo://salon/ok"_s});
        QVERIFY(good.forwardToRunning(name));
        QTRY_COMPARE(received.size(), 1);
        // Entry 0 is the good link. Had the bad message been taken as a link, it would have come
        // first and stood here.
        QCOMPARE(received.at(0).at(0).toUrl(), QUrl(u"ulvo://salon/ok"_s));
    }

    // One socket per user and profile, whatever the install: the build tree's program and an
    // installed one on one profile find each other. It lives in the user's runtime folder when that
    // is private, else in the profile folder.
    void instanceNameIsPerUserAndProfile_data()
    {
        QTest::addColumn<QString>("runtime"); // the runtime folder's name in the root; "": unset
        QTest::addColumn<int>("mode");        // its permissions
        QTest::addColumn<bool>("used");
        QTest::addRow("private runtime folder") << "run" << 0700 << true;
        QTest::addRow("runtime folder others may enter") << "run" << 0755 << false;
        QTest::addRow("runtime folder missing") << "gone" << 0 << false;
        QTest::addRow("no runtime folder") << "" << 0 << false;
    }
    void instanceNameIsPerUserAndProfile()
    {
        QFETCH(QString, runtime);
        QFETCH(int, mode);
        QFETCH(bool, used);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // An unset folder has to stay an empty string; joining an empty name to the root would
        // name the root itself.
        const QString run = runtime.isEmpty() ? QString() : root.filePath(runtime);
        // Mode 0 means the folder is not made at all, which serves both the missing and the unset
        // row.
        if (mode != 0) {
            QVERIFY(QDir().mkdir(run));
            // Set explicitly because the mode mkdir gives depends on the umask of whoever runs the
            // test.
            QVERIFY(::chmod(QFile::encodeName(run).constData(), mode_t(mode)) == 0);
        }
        const QString profile = root.filePath(u"profile-a/Ulvo"_s);
        QVERIFY(QDir().mkpath(profile));
        // Makes alias/Ulvo a second path to profile-a/Ulvo, for the comparison through a link
        // below.
        QVERIFY(QFile::link(root.filePath(u"profile-a"_s), root.filePath(u"alias"_s)));
        const QString a = AppLinks::instanceName(profile, run);
        // The fallback is compared with the canonical path, since the temporary folder may itself
        // be reached through a link.
        QCOMPARE(QFileInfo(a).absolutePath(), used ? run : QDir(profile).canonicalPath());
        QCOMPARE(AppLinks::instanceName(root.filePath(u"profile-a//Ulvo/"_s), run), a);
        QCOMPARE(AppLinks::instanceName(root.filePath(u"alias/Ulvo"_s), run), a); // the canonical folder
        // In the shared runtime folder the two sockets sit side by side, so the file name itself
        // has to differ by profile.
        QVERIFY(AppLinks::instanceName(root.filePath(u"profile-b/Ulvo"_s), run) != a);
    }

    // Something at the socket's name that is not a socket of this user's (another user's socket, a
    // file, a link) is never connected to, written or removed; the start goes on and claims the
    // profile, without a socket of its own. A socket of ours that nobody answers is taken over.
    void strangersAtTheSocketAreLeftAlone_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addRow("another user's socket") << "foreign socket";
        QTest::addRow("another user's file") << "foreign file";
        QTest::addRow("a file of ours") << "file";
        QTest::addRow("a link to a socket of ours") << "link";
        QTest::addRow("a socket of ours left by a crash") << "stale socket";
    }
    void strangersAtTheSocketAreLeftAlone()
    {
        QFETCH(QString, thing);
        const bool foreign = thing.startsWith(u"foreign");
        if (foreign && ::geteuid() != 0)
            QSKIP("giving a file to another user takes root");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString profile = root.filePath(u"profile"_s);
        const QString name = root.filePath(u"ulvo-socket"_s);
        QLocalServer stranger;
        stranger.setSocketOptions(QLocalServer::UserAccessOption);
        if (thing == u"foreign socket") {
            QVERIFY(stranger.listen(name));
        } else if (thing == u"link") {
            // The link's target is a live server, so a connection made through the link would
            // succeed and show up as pending on the stranger.
            QVERIFY(stranger.listen(root.filePath(u"ours"_s)));
            QVERIFY(QFile::link(stranger.fullServerName(), name));
        } else if (thing == u"stale socket") {
            // Bound and closed without being removed, as a crash leaves it.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // Done with plain system calls because QLocalServer removes its socket file when it
            // closes. The zeroed struct supplies the terminator after the copied path, which has
            // to be shorter than sun_path.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(name);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
            ::close(fd);
        } else {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        // Comes after the socket or file has been made, as there must be something to hand over.
        // lchown changes the name itself and does not follow a link.
        if (foreign)
            QVERIFY(::lchown(QFile::encodeName(name).constData(), 65534, 65534) == 0);

        AppLinks second({u"ulvo://salon/abc"_s});
        // In the foreign socket case a server is really listening, and root is not held back by
        // permissions, so the refusal has to come from a check of what is at the name.
        QVERIFY(!second.forwardToRunning(name));
        QVERIFY(second.claimProfile(profile));
        // The one case in which the name may be reused: listen succeeds, and a third instance
        // proves that the new socket answers.
        if (thing == u"stale socket") {
            QVERIFY(second.listen(name));
            AppLinks third({});
            QVERIFY(third.forwardToRunning(name));
            return;
        }
        QVERIFY(!second.listen(name));
        // Lets the stranger's server notice a connection, if one was made, before it is asked
        // about pending ones.
        QCoreApplication::processEvents();
        QVERIFY(!stranger.hasPendingConnections());
        const QFileInfo after(name);
        QCOMPARE(after.isSymLink(), thing == u"link");
        QVERIFY(after.exists());
        if (after.isFile()) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep"));
        }
        // A file removed and made again would belong to the user running the test, so the
        // unchanged owner shows it was left in place.
        if (foreign)
            QCOMPARE(after.ownerId(), 65534u);
    }

    // The profile's lock keeps a second instance off it while the first lives; it is private.
    void profileLockIsHeldWhileTheInstanceLives()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString profile = root.filePath(u"fresh/Ulvo"_s); // a first start: not there yet
        // Held by pointer so that the holder can be destroyed in the middle of the test, which is
        // what frees the profile.
        auto first = std::make_unique<AppLinks>(QStringList{});
        QVERIFY(first->claimProfile(profile));
        // The mask is in Qt's hexadecimal permission flags, not octal modes: 0x0070 covers the
        // group and 0x0007 others. Nothing left after masking means that only the owner has
        // access.
        QCOMPARE(QFile::permissions(profile) & 0x0077, QFileDevice::Permissions());
        const QString lock = QDir(profile).filePath(AppLinks::lockFileName);
        QCOMPARE(QFile::permissions(lock) & 0x0077, QFileDevice::Permissions());
        AppLinks second({});
        // Both objects live in one process, so the lock has to hold between instances and not
        // merely between processes.
        QVERIFY(!second.claimProfile(profile));
        first.reset();
        QVERIFY(!QFile::exists(lock)); // gone with its holder, as a QLockFile's is
        QVERIFY(second.claimProfile(profile));
    }

    // A build that locks the profile with QLockFile and this one keep each other off it both ways,
    // and a file left by a holder that is gone (a crash) is taken over.
    void profileLockAgreesWithQLockFile()
    {
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        const QString path = QDir(profile.path()).filePath(AppLinks::lockFileName);
        {
            // Each block ends the life of its lock holders, so the profile is free again when the
            // next one starts.
            QLockFile older(path);
            // Zero turns off expiry by age, so a lock is not taken over just for being old.
            older.setStaleLockTime(0);
            QVERIFY(older.tryLock(0));
            AppLinks links({});
            QVERIFY(!links.claimProfile(profile.path()));
        }
        {
            AppLinks links({});
            QVERIFY(links.claimProfile(profile.path()));
            QLockFile older(path);
            older.setStaleLockTime(0);
            QVERIFY(!older.tryLock(0));
        }
        {
            QFile left(path); // a crashed holder's file: a process id that no longer runs
            QVERIFY(left.open(QIODevice::WriteOnly));
            // Laid out as QLockFile writes it: process id, program name, host name. The host must
            // be this machine's, as a process id can only be checked locally. The id is far above
            // those Linux gives out. The closing brace closes the file, which puts the text on
            // disk before the claim.
            left.write("2147483646\nulvo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        AppLinks links({});
        QVERIFY(links.claimProfile(profile.path()));
    }
};

QTEST_MAIN(TestPlatformLinks)
#include "test_platform_links.moc"
