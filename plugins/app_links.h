#pragma once

// Incoming links: the link the program was started with, and links forwarded by later launches over
// a local socket per user and profile, whatever the install. The first launch listens; a later one
// sends its link (or nothing) and ends, and the running one brings its window to the front. A lock
// file in the profile keeps a second instance off it even when the socket cannot tell. Only a
// socket of this user's is ever connected to or replaced: anything else at its name is left alone.

#include "ui/platform/platform.h"

#include <QtCore/QPointer>

#include <memory>

class QLocalServer;
class QLocalSocket;

class AppLinks final : public LinkSource {
    Q_OBJECT
public:
    // `arguments`: the program's arguments; the first that is one of our links is the initial link.
    explicit AppLinks(const QStringList& arguments, QObject* parent = nullptr);
    ~AppLinks() override;
    std::optional<QUrl> initialLink() const override { return m_initial; }

    // The socket of this user and profile (app-data folder, canonical): in `runtimeDir`
    // (XDG_RUNTIME_DIR) when that is a folder of this user's closed to everyone else, else in the
    // profile folder. Separate profiles run side by side, and two installs on one profile share it.
    static QString instanceName(const QString& dataDir, const QString& runtimeDir);
    static constexpr QLatin1StringView socketFileName{"instance.socket"};
    // Nothing is at the path, or a socket of this user's.
    static bool mayUseSocket(const QString& path);
    // Takes the profile's lock file (made private, with its folder when missing) for as long as
    // this object lives. false: another live instance holds it (this build, or one that locks
    // with QLockFile).
    bool claimProfile(const QString& dataDir);
    static constexpr QLatin1StringView lockFileName{"instance.lock"};

    // Sends this launch's link to a running instance. true: one was running and took it.
    bool forwardToRunning(const QString& name);
    // Becomes the running instance. false: the name could not be taken.
    bool listen(const QString& name);

private:
    void onConnection();
    void readFrom(QLocalSocket* socket);
    static void bringToFront();
    void releaseProfile();

    std::optional<QUrl> m_initial;
    QByteArray m_initialBytes;
    QPointer<QLocalServer> m_server;
    int m_lockFd = -1;
    QByteArray m_lockPath;
};

// The link among the program's arguments (raw bytes of the first acceptable one).
std::optional<QUrl> linkInArguments(const QStringList& arguments, QByteArray* raw = nullptr);
