#pragma once

// A private D-Bus daemon and a Python stand-in service on it, for tests of the platform's D-Bus
// clients. Both end with the test process, also when it dies. The stand-in writes a line to
// stdout per call it takes, and "ready" once its name is owned.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

#include <sys/prctl.h>

#include <csignal>

class StandInBus {
public:
    ~StandInBus() { stop(); }

    // Starts the bus in `dir`, names it in `variable` (DBUS_SESSION_BUS_ADDRESS or
    // DBUS_SYSTEM_BUS_ADDRESS) in this process and for the stand-in, then runs `script` with
    // `args` until it is ready. Empty when it is, else what failed.
    QString start(const QString& dir, const char* variable, const QString& script, const QStringList& args)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("dbus-daemon is missing (scripts/setup installs it)");
        const auto endWithTheTest = [] { prctl(PR_SET_PDEATHSIG, SIGKILL); };
        m_bus.setChildProcessModifier(endWithTheTest);
        m_service.setChildProcessModifier(endWithTheTest);
        m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                             QStringLiteral("--address=unix:dir=") + dir});
        const QDeadlineTimer busDeadline(10000);
        while (!m_bus.canReadLine() && !busDeadline.hasExpired() && m_bus.state() != QProcess::NotRunning)
            m_bus.waitForReadyRead(100);
        const QByteArray address = m_bus.canReadLine() ? m_bus.readLine().trimmed() : QByteArray();
        if (address.isEmpty())
            return QStringLiteral("the bus gave no address");
        // Before anything in this process reaches that bus.
        qputenv(variable, address);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(variable), QString::fromLatin1(address));
        m_service.setProcessEnvironment(env);
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service.start(python(), QStringList{script} + args);
        const QDeadlineTimer deadline(15000);
        while (!said().contains(QStringLiteral("ready")) && !deadline.hasExpired() &&
               m_service.state() != QProcess::NotRunning)
            m_service.waitForReadyRead(100);
        return said().contains(QStringLiteral("ready")) ? QString()
                                                        : QStringLiteral("the stand-in did not start (python3-dbus, python3-gi)");
    }

    // What the stand-in was asked, one call a line.
    QStringList said()
    {
        m_said += m_service.readAllStandardOutput();
        return QString::fromUtf8(m_said).split(u'\n', Qt::SkipEmptyParts);
    }

    void stop()
    {
        for (QProcess* p : {&m_service, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

private:
    // Debian's own interpreter, where python3-dbus and python3-gi are installed.
    static QString python()
    {
        const QString system = QStringLiteral("/usr/bin/python3");
        return QFile::exists(system) ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
    }

    QProcess m_bus;
    QProcess m_service;
    QByteArray m_said;
};
