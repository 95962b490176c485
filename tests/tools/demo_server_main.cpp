// demo_server [--port N] [--sessions FILE] [--parent PID]: the demo server on 127.0.0.1 until killed.
// The first line on stdout is "ULVO_API_BASE=<base address>"; sign-in codes and hints go to stderr.
//   --sessions FILE  keeps the seeded accounts' sign-in sessions in FILE across restarts
//   --parent PID     ends when its parent, PID, ends (however it ends)

#include "tools/demo_server.h"

#include "core/values.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);

    quint16 port = 0;
    QString sessions;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = false;
        if (args.at(i) == u"--port" && i + 1 < args.size()) {
            const uint value = args.at(++i).toUInt(&ok);
            ok = ok && value <= 65535;
            port = quint16(value);
        } else if (args.at(i) == u"--sessions" && i + 1 < args.size()) {
            sessions = args.at(++i);
            ok = !sessions.isEmpty();
        } else if (args.at(i) == u"--parent" && i + 1 < args.size()) {
            const qint64 parent = args.at(++i).toLongLong(&ok);
            // The kernel ends this process when its parent goes; a parent already gone ends it now.
            ok = ok && parent > 1 && ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0;
            if (ok && ::getppid() != pid_t(parent))
                return 0;
        } else if (args.at(i) == u"--help" || args.at(i) == u"-h") {
            std::printf("usage: demo_server [--port N] [--sessions FILE] [--parent PID]   (N = 0 picks a free port)\n");
            return 0;
        }
        if (!ok) {
            std::fprintf(stderr, "demo_server: unknown argument: %s\n", args.at(i).toLocal8Bit().constData());
            return 2;
        }
    }

    DemoServer server;
    if (!sessions.isEmpty())
        server.setSessionFile(sessions);
    if (!server.start(port)) {
        std::fprintf(stderr, "demo_server: cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    std::printf("ULVO_API_BASE=%s\n", server.baseUrl().toUtf8().constData());
    std::fflush(stdout);
    for (const QString& line : DemoServer::welcomeLines())
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    return app.exec();
}
