// Start-up paths of the ulvo runner, each in its own process against a stand-in application library.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSize>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

enum class Library { none, good, noEntry, failing };

// Maps a value to the path the build passes in as a macro. Library::none has no file and yields a
// null string, so Install checks for it before copying.
QString libraryFile(Library l)
{
    switch (l) {
    case Library::good:
        return QStringLiteral(ULVO_STAND_IN_GOOD);
    case Library::noEntry:
        return QStringLiteral(ULVO_STAND_IN_NO_ENTRY);
    case Library::failing:
        return QStringLiteral(ULVO_STAND_IN_FAILING);
    // Listed instead of a default label, so that compilers which check switches over enums can
    // warn when a value is added without a file.
    case Library::none:
        break;
    }
    return {};
}

// A private install: <dir>/ulvo and <dir>/data/app.so.
struct Install {
    // Owns the whole install and deletes it on destruction. Tests declare their Install before
    // their QProcess objects, so the processes are destroyed first and the folder goes after them.
    QTemporaryDir dir;
    explicit Install(Library l)
    {
        QDir(dir.path()).mkpath(u"data"_s);
        QFile::copy(QStringLiteral(ULVO_RUNNER), program());
        // The copy needs the owner's execute permission, or QProcess could not start it.
        QFile(program()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // For Library::none the data folder still exists but stays empty, so that case is about
        // the missing library and not a missing folder.
        if (l != Library::none)
            QFile::copy(libraryFile(l), dir.path() + u"/data/app.so"_s);
    }
    QString program() const { return dir.path() + u"/ulvo"_s; }
    QString recordFile() const { return dir.path() + u"/record.txt"_s; }
    QStringList record() const
    {
        QFile f(recordFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

// The offscreen screen the runner starts on: a desktop's unless told (physical pixels).
QProcessEnvironment environmentFor(const Install& install, bool display = true, QSize screen = QSize(1920, 1080),
                                   int scaleFactor = 1)
{
    // Starts from the tester's own environment, then removes or replaces what would change the
    // results. An inherited QT_SCALE_FACTOR, for instance, would alter the logical window sizes
    // the tests compare.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ULVO_STAND_IN_RECORD"_s, install.recordFile());
    env.remove(u"ULVO_SCREENSHOT"_s);
    env.remove(u"QT_SCALE_FACTOR"_s);
    if (display) {
        // The screen itself has a device pixel ratio of 1, so scaling comes from QT_SCALE_FACTOR
        // alone: 1600 x 1000 with factor 2 leaves 800 x 500 logical pixels. The file object closes
        // at the end of this block, which puts the text on disk before a process reads it.
        const QString config = install.dir.path() + u"/screen.json"_s;
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(u"{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                    "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}"_s.arg(screen.width()).arg(screen.height())
                        .toUtf8());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config);
        if (scaleFactor != 1)
            env.insert(u"QT_SCALE_FACTOR"_s, QString::number(scaleFactor));
    } else {
        // All three must go: a platform name or either display address left over from the tester's
        // session could still give the runner a screen.
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
    }
    // No session bus: the key store and the desktop portal stay out of the tests.
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent"_s);
    // The user's runtime folder, where the instance's socket lives.
    const QString runtime = install.dir.filePath(u"run"_s);
    // Open to the owner alone, as a runtime folder has to be. Several environments may be made for
    // one Install; mkdir then finds the folder already there and leaves it, so those launches
    // share it.
    QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    return env;
}

// An exit code of -1 stands for a process that did not start, ran out of time or crashed. A normal
// exit on Linux gives 0 to 255, so -1 cannot be mistaken for one.
struct Run {
    int exitCode = -1;
    QByteArray errors;
};

// Starts the installed runner and blocks until it ends, at most 10 s for the start and 60 s for
// the rest. Without a cwd it runs in the install folder. The caller keeps the QProcess.
Run run(QProcess& p, const Install& install, const QStringList& args, const QProcessEnvironment& env,
        const QString& cwd = {})
{
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd.isEmpty() ? install.dir.path() : cwd);
    p.start(install.program(), args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        p.kill();
        // Waits for the killed process to be gone, so that it does not outlive the call and go on
        // writing into the install folder.
        p.waitForFinished();
        return {};
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

bool shown(const QStringList& record)
{
    // Matches the start of the line, so a window of any title and size counts.
    return std::any_of(record.begin(), record.end(), [](const QString& l) { return l.startsWith(u"shown"); });
}

} // namespace

class TestRunnerLinux : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedStartsEndWithOneAndNoWindow_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("entered");
        QTest::newRow("no library") << int(Library::none) << true << false;
        QTest::newRow("no entry") << int(Library::noEntry) << true << false;
        // The one row where the library's entry is reached and recorded before the start fails.
        QTest::newRow("entry fails") << int(Library::failing) << true << true;
        QTest::newRow("no display") << int(Library::good) << false << false;
    }
    void failedStartsEndWithOneAndNoWindow()
    {
        QFETCH(int, library);
        QFETCH(bool, display);
        QFETCH(bool, entered);
        Install install{Library(library)};
        QProcess p;
        const Run r = run(p, install, {}, environmentFor(install, display));
        // One is expected even for "entry fails", whose entry returns 3: the library's code must
        // not come through as the runner's.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.errors.contains("ulvo: "), r.errors.constData());
        const QStringList record = install.record();
        QCOMPARE(record.contains(u"entered"_s), entered);
        QVERIFY(!shown(record));
    }

    void goodStartShowsAfterTheFirstFrameAndPassesArguments()
    {
        Install install(Library::good);
        // Qt's own option (the offscreen screen environmentFor describes) reaches the app too.
        const QStringList args{u"plain"_s, u"ü"_s, u"with \"quotes\" and spaces"_s, u"-platform"_s,
                               u"offscreen:configfile="_s + install.dir.path() + u"/screen.json"_s};
        QProcess p;
        const Run r = run(p, install, args, environmentFor(install));
        QVERIFY2(r.exitCode == 0, r.errors.constData());
        const QStringList record = install.record();

        // Arguments are recorded in hex, so spaces or line breaks in them cannot break the line
        // format: "ü" arrives as "arg c3bc". The offsets 4 and 3 skip "arg " and "qt ".
        QStringList passed, qtSaw;
        for (const QString& line : record) {
            if (line.startsWith(u"arg "))
                passed.append(QString::fromUtf8(QByteArray::fromHex(line.mid(4).toLatin1())));
            if (line.startsWith(u"qt "))
                qtSaw.append(QString::fromUtf8(QByteArray::fromHex(line.mid(3).toLatin1())));
        }
        QCOMPARE(passed, args);
        // Pins the bytes themselves, where the comparison above works on decoded text.
        QCOMPARE(passed.at(1).toUtf8(), QByteArray("\xc3\xbc"));
        // Qt takes its own options out of the list it reports, while the library's argv, checked
        // above, still holds them.
        QVERIFY(!qtSaw.contains(u"-platform"_s));
        QVERIFY(qtSaw.contains(u"plain"_s));

        // Hidden while the application starts and until its content has been drawn, then shown.
        const qsizetype window = record.indexOf(u"window adopted hidden"_s);
        const qsizetype beforeFill = record.indexOf(u"before fill hidden"_s);
        const qsizetype filled = record.indexOf(u"filled"_s);
        const qsizetype show = record.indexOf(u"shown Ulvo 1280x820"_s);
        // indexOf gives -1 for a missing line. Since window must be at least 0 and each later
        // index greater than the one before, a missing line fails here just as a wrong order does.
        QVERIFY2(window >= 0 && beforeFill > window && filled > beforeFill && show > filled,
                 qPrintable(record.join(u" | ")));
        // The window carries the brand icon in the sizes a window system picks from.
        QVERIFY2(record.contains(u"icon 16,24,32,48,64,128,256"_s), qPrintable(record.join(u" | ")));
        for (const char* service : {"ulvo.app_links", "ulvo.file_selector", "ulvo.secure_storage", "ulvo.geolocation",
                                    "ulvo.share", "ulvo.url_launcher", "ulvo.appearance"})
            QVERIFY2(record.contains(u"service "_s + QLatin1StringView(service)), service);
    }

    // The start-up checkpoint is written once the shown window has drawn the application's content
    // (content that covers its parents, as the app's does), never before.
    void startupCheckpointFollowsTheFirstFrame()
    {
        Install install(Library::good);
        QProcessEnvironment env = environmentFor(install);
        const QString log = install.dir.filePath(u"startup.log"_s);
        env.insert(u"ULVO_STARTUP_LOG"_s, log);
        env.insert(u"ULVO_STAND_IN_WAIT_PAINT"_s, u"1"_s);
        QProcess p;
        const Run r = run(p, install, {}, env);
        QVERIFY2(r.exitCode == 0, r.errors.constData());
        // Stays -1 when no paint was recorded, which the check after the loop turns into a
        // failure.
        double painted = -1;
        for (const QString& line : install.record()) {
            if (line.startsWith(u"painted "))
                painted = line.mid(8).toDouble();
        }
        QVERIFY2(painted > 0, qPrintable(install.record().join(u" | ")));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> checkpoint = file.readLine().trimmed().split(' ');
        QCOMPARE(checkpoint.size(), 2);
        QVERIFY2(checkpoint.at(1).toDouble() >= painted, checkpoint.at(1) + " before " + QByteArray::number(painted, 'f', 3));
    }

    void invalidUtf8ArgumentBecomesEmpty()
    {
        Install install(Library::good);
        // QProcess encodes its arguments, so the raw byte 0xFF goes through the shell.
        QProcess sh;
        sh.setProcessEnvironment(environmentFor(install));
        // The first argument after the -c script becomes $0, here the runner's path. The shell's
        // printf turns octal 377 into the byte 0xFF, and exec replaces the shell, so the exit code
        // below is the runner's own.
        sh.start(u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" a \"$(printf '\\377')\" b"_s, install.program()});
        QVERIFY(sh.waitForFinished(60000));
        QCOMPARE(sh.exitCode(), 0);
        QStringList passed;
        for (const QString& line : install.record()) {
            if (line.startsWith(u"arg"))
                passed.append(QString::fromUtf8(QByteArray::fromHex(line.mid(4).toLatin1())));
        }
        // The bad argument keeps its place, so "b" is still third. Its record is a bare "arg "
        // with no hex after it; that decodes to an empty string, which compares equal to
        // QString().
        QCOMPARE(passed, (QStringList{u"a"_s, QString(), u"b"_s}));
    }

    void dataIsFoundBesideTheProgramNotInTheCurrentFolder()
    {
        Install install(Library::good);
        QTemporaryDir decoy;
        QDir(decoy.path()).mkpath(u"data"_s);
        // Checked, because without the decoy in place the test would pass without proving
        // anything.
        QVERIFY(QFile::copy(libraryFile(Library::failing), decoy.path() + u"/data/app.so"_s));
        QProcess p;
        const Run r = run(p, install, {}, environmentFor(install), decoy.path());
        QVERIFY2(r.exitCode == 0, r.errors.constData());
        const QStringList record = install.record();
        // The failing build writes exactly "entered", while the good one writes "entered size="
        // and a number, so this whole-line match tells which library was loaded.
        QVERIFY(!record.contains(u"entered"_s));
        QVERIFY(shown(record));
    }

    // The first window is 1280 x 820 where the screen has room, else what its available area
    // allows (in logical pixels, whatever the scale factor), even when the content asks for more
    // (the app's frame keeps a least size of 360 x 560).
    void firstWindowFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("least");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a desktop") << QSize(1920, 1080) << 1 << u"360x560"_s << u"shown Ulvo 1280x820"_s;
        // The width of 1280 fits into 1366, but 820 does not fit into 768, so only the height
        // shrinks.
        QTest::newRow("a 1366 x 768 laptop") << QSize(1366, 768) << 1 << u"360x560"_s << u"shown Ulvo 1280x768"_s;
        QTest::newRow("scale factor 2 on 1600 x 1000") << QSize(1600, 1000) << 2 << QString() << u"shown Ulvo 800x500"_s;
        QTest::newRow("scale factor 2 on 1600 x 1000, content of 360 x 560 at least")
            << QSize(1600, 1000) << 2 << u"360x560"_s << u"shown Ulvo 800x500"_s;
        // 600 x 1000 at factor 2 is 300 x 500 logical pixels, below the content's least size both
        // ways; in the row before, only the height is too small.
        QTest::newRow("scale factor 2 on 600 x 1000, content of 360 x 560 at least")
            << QSize(600, 1000) << 2 << u"360x560"_s << u"shown Ulvo 300x500"_s;
    }
    void firstWindowFitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(int, scale);
        QFETCH(QString, least);
        // Hides the function shown() within this test; here it is the full line expected, size
        // included.
        QFETCH(QString, shown);
        Install install(Library::good);
        QProcessEnvironment env = environmentFor(install, true, screen, scale);
        if (!least.isEmpty())
            env.insert(u"ULVO_STAND_IN_LEAST_SIZE"_s, least);
        QProcess p;
        const Run r = run(p, install, {}, env);
        QVERIFY2(r.exitCode == 0, r.errors.constData());
        const QStringList record = install.record();
        QVERIFY2(record.contains(shown), qPrintable(record.join(u" | ")));
        // Still so once the content has been laid out.
        QVERIFY2(record.contains(QString(shown).replace(u"shown Ulvo"_s, u"closed"_s)), qPrintable(record.join(u" | ")));
    }

    // A later launch of the same profile hands over to the running one and ends without a window; the
    // running one takes its link, or without a link comes back from the task bar to the front.
    void secondLaunchHandsOverAndEnds_data()
    {
        // knob is the variable that keeps the first launch open, ready the line that tells it can
        // take a second launch, args what the second gets, and seen what the first must record
        // afterwards.
        QTest::addColumn<QString>("knob");
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("seen");
        QTest::newRow("with a link") << u"ULVO_STAND_IN_WAIT_LINK"_s << u"shown Ulvo 1280x820"_s
                                     << QStringList{u"ulvo://salon/abc"_s} << u"link ulvo://salon/abc"_s;
        QTest::newRow("without a link, minimised") << u"ULVO_STAND_IN_MINIMIZE"_s << u"minimized"_s << QStringList()
                                                   << u"brought to front"_s;
    }
    void secondLaunchHandsOverAndEnds()
    {
        QFETCH(QString, knob);
        QFETCH(QString, ready);
        QFETCH(QStringList, args);
        QFETCH(QString, seen);
        Install install(Library::good);
        QProcessEnvironment env = environmentFor(install);
        env.insert(knob, u"1"_s);
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(install.program(), {});
        QVERIFY(first.waitForStarted(10000));
        // The second launch has to wait for this line; started earlier, it could come before the
        // first is ready to be handed anything.
        QTRY_VERIFY_WITH_TIMEOUT(install.record().contains(ready), 30000);

        QProcess second;
        // The second launch gets the same knob. If it opened a window of its own it would sit
        // waiting, run() would kill it after 60 s, and the exit code would be -1.
        const Run r = run(second, install, args, env);
        QCOMPARE(r.exitCode, 0);
        // The first closes itself only once the link or the return to the front has reached it, so
        // its ending is part of the proof.
        QVERIFY2(first.waitForFinished(30000), qPrintable(install.record().join(u" | ")));
        QCOMPARE(first.exitCode(), 0);
        const QStringList record = install.record();
        QCOMPARE(record.count(u"shown Ulvo 1280x820"_s), 1); // the second never opened a window
        QVERIFY2(record.contains(seen), qPrintable(record.join(u" | ")));
    }

    // Another profile (app-data folder) is another instance: both windows open, and each takes only
    // the links of its own profile.
    void profilesRunSideBySide()
    {
        Install install(Library::good);
        QTemporaryDir profileA, profileB;
        // The two environments differ in data folder and record file but share the install and the
        // runtime folder, so the profile alone has to keep the instances apart.
        auto envFor = [&](const QTemporaryDir& profile, const QString& record) {
            QProcessEnvironment env = environmentFor(install);
            env.insert(u"XDG_DATA_HOME"_s, profile.path());
            env.insert(u"ULVO_STAND_IN_WAIT_LINK"_s, u"1"_s);
            env.insert(u"ULVO_STAND_IN_RECORD"_s, record);
            return env;
        };
        const QString recordA = install.dir.filePath(u"a.txt"_s), recordB = install.dir.filePath(u"b.txt"_s);
        const auto lines = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                               : QStringList();
        };
        QProcess a, b;
        a.setProcessEnvironment(envFor(profileA, recordA));
        a.start(install.program(), {});
        QVERIFY(a.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(shown(lines(recordA)), 30000);
        b.setProcessEnvironment(envFor(profileB, recordB));
        b.start(install.program(), {});
        QVERIFY(b.waitForStarted(10000));
        // Also stops when b has ended, so a launch wrongly handed to the first profile fails at
        // once with the message below and not after 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(shown(lines(recordB)) || b.state() == QProcess::NotRunning, 30000);
        QVERIFY2(shown(lines(recordB)), "the second profile's launch was handed to the first");

        QProcess toB;
        QCOMPARE(run(toB, install, {u"ulvo://salon/b"_s}, envFor(profileB, recordB)).exitCode, 0);
        QVERIFY(b.waitForFinished(30000));
        QVERIFY(lines(recordB).contains(u"link ulvo://salon/b"_s));
        QCOMPARE(a.state(), QProcess::Running);
        QProcess toA;
        QCOMPARE(run(toA, install, {u"ulvo://salon/a"_s}, envFor(profileA, recordA)).exitCode, 0);
        QVERIFY(a.waitForFinished(30000));
        QVERIFY(lines(recordA).contains(u"link ulvo://salon/a"_s));
        QVERIFY(!lines(recordA).contains(u"link ulvo://salon/b"_s));
    }

    // Loading the application library resolves as little as it can: it exports its entry only, and
    // needs no library that its start does not use.
    void appLibraryExportsItsEntryOnly()
    {
        QProcess nm;
        nm.start(u"nm"_s, {u"-D"_s, u"--defined-only"_s, QStringLiteral(ULVO_APP_LIBRARY)});
        QVERIFY(nm.waitForFinished(60000));
        QCOMPARE(nm.exitCode(), 0);
        QStringList exported;
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The linker's own markers of the data's end are no symbols of ours.
            static const QList<QByteArray> markers{"__bss_start", "_edata", "_end"};
            // nm prints a defined symbol as address, type and name, three fields; the empty piece
            // after the last line break has fewer and is skipped.
            if (fields.size() == 3 && !markers.contains(fields.at(2)))
                exported.append(QString::fromLatin1(fields.at(2)));
        }
        QCOMPARE(exported, QStringList{u"ulvo_app_main"_s});

        QProcess readelf;
        readelf.start(u"readelf"_s, {u"-d"_s, QStringLiteral(ULVO_APP_LIBRARY)});
        QVERIFY(readelf.waitForFinished(60000));
        const QByteArray dynamic = readelf.readAllStandardOutput();
        // A plain search in the dynamic section, where a needed library appears by file name, such
        // as libQt6DBus.so.6. It covers what the library itself asks for, not what those libraries
        // load in turn.
        for (const char* unused : {"Qt6Concurrent", "Qt6DBus", "Qt6Positioning", "qt6keychain"})
            QVERIFY2(!dynamic.contains(unused), unused);
    }

    // The link comes second, after an option, so the runner has to find it among the arguments and
    // not just take the first.
    void startLinkIsTheInitialLink()
    {
        Install install(Library::good);
        QProcess p;
        const Run r = run(p, install, {u"--x"_s, u"https://ulvo.example/s/abc"_s}, environmentFor(install));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(install.record().contains(u"initial https://ulvo.example/s/abc"_s));
    }
};

// The test itself needs no display, since windows open only in the runner processes, each with the
// screen environmentFor gives it.
QTEST_GUILESS_MAIN(TestRunnerLinux)
#include "test_runner_linux.moc"
