#include "app_links.h"

#include "ui/platform/platform_rules.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {
constexpr int connectMs = 1000;
constexpr int writeMs = 2000;
} // namespace

std::optional<QUrl> linkInArguments(const QStringList& arguments, QByteArray* raw)
{
    for (const QString& a : arguments) {
        const QByteArray bytes = a.toUtf8();
        if (auto link = platform_rules::incomingLink(bytes)) {
            if (raw)
                *raw = bytes;
            return link;
        }
    }
    return std::nullopt;
}

AppLinks::AppLinks(const QStringList& arguments, QObject* parent) : LinkSource(parent)
{
    m_initial = linkInArguments(arguments, &m_initialBytes);
}

AppLinks::~AppLinks()
{
    releaseProfile();
}

namespace {

// A folder of this user's that nobody else may enter, as XDG_RUNTIME_DIR must be.
bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString AppLinks::instanceName(const QString& dataDir, const QString& runtimeDir)
{
    // A folder that does not exist yet (a first start) counts by its absolute path.
    const QString real = QDir(dataDir).canonicalPath();
    const QString profile = real.isEmpty() ? QDir::cleanPath(QDir(dataDir).absolutePath()) : real;
    if (!isPrivateFolder(runtimeDir))
        return QDir(profile).filePath(socketFileName);
    const QByteArray hash = QCryptographicHash::hash(profile.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtimeDir).filePath(u"ulvo-"_s + QString::fromLatin1(hash));
}

bool AppLinks::mayUseSocket(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

bool AppLinks::claimProfile(const QString& dataDir)
{
    constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo(dataDir).isDir()) {
        QDir().mkpath(QFileInfo(dataDir).absolutePath());
        QDir().mkdir(dataDir, owner | QFileDevice::ExeOwner);
    }
    if (m_lockFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(QDir(dataDir).filePath(lockFileName));
    // An flock on the file, held for the whole run however long and gone with the process however
    // it ends. Its contents only inform, so nothing is synced to the disk. The file at the path
    // must still be the one locked: a holder that was ending may have removed it meanwhile.
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || ::stat(path.constData(), &named) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    // The holder in QLockFile's format (process id, program, host, machine, boot), which a build
    // that locks with QLockFile reads to tell a live holder from a stale file.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                              QSysInfo::bootUniqueId() + '\n';
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, holder.constData(), size_t(holder.size()), 0) == holder.size();
    Q_UNUSED(noted) // a lock without its note still locks
    m_lockFd = fd;
    m_lockPath = path;
    return true;
}

void AppLinks::releaseProfile()
{
    if (m_lockFd < 0)
        return;
    // Removed while still locked: a later start then makes a new file of its own.
    ::unlink(m_lockPath.constData());
    ::close(m_lockFd);
    m_lockFd = -1;
}

bool AppLinks::forwardToRunning(const QString& name)
{
    if (!mayUseSocket(name))
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(connectMs))
        return false;
    socket.write(m_initialBytes + '\n');
    socket.waitForBytesWritten(writeMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(writeMs);
    return true;
}

bool AppLinks::listen(const QString& name)
{
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mayUseSocket(name) || !server->listen(name)) {
        // A socket of ours left by a crashed instance: nobody answered forwardToRunning, so take
        // it over. Whatever else is there stays untouched.
        if (!mayUseSocket(name) || !QLocalServer::removeServer(name) || !server->listen(name)) {
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, &AppLinks::onConnection);
    m_server = server;
    return true;
}

// Another launch came here: the shown window comes back from the task bar, to the top, active.
void AppLinks::bringToFront()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isWindow() || !w->isVisible())
            continue;
        if (w->isMinimized())
            w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->raise();
        w->activateWindow();
    }
}

void AppLinks::onConnection()
{
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readFrom(socket);
    }
}

void AppLinks::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("ulvo_buffer").toByteArray();
    buffer += socket->read(platform_rules::maxLinkBytes + 2 - buffer.size());
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > platform_rules::maxLinkBytes)
            socket->abort(); // oversized: dropped unread
        else
            socket->setProperty("ulvo_buffer", buffer);
        return;
    }
    socket->setProperty("ulvo_buffer", QVariant());
    const QByteArray message = buffer.left(end);
    socket->disconnectFromServer();
    bringToFront();
    if (message.isEmpty())
        return;
    if (const auto link = platform_rules::incomingLink(message))
        Q_EMIT linkReceived(*link);
}
