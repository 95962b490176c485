#pragma once

// Incoming links: the link the program was started with, and links forwarded by later launches over
// a local socket per user, install and profile. The first launch listens; a later one sends its link
// (or nothing) and ends, and the running one brings its window to the front.

#include "ui/platform/platform.h"

#include <QtCore/QPointer>

class QLocalServer;
class QLocalSocket;

class AppLinks final : public LinkSource {
    Q_OBJECT
public:
    // `arguments`: the program's arguments; the first that is one of our links is the initial link.
    explicit AppLinks(const QStringList& arguments, QObject* parent = nullptr);
    std::optional<QUrl> initialLink() const override { return m_initial; }

    // The socket name of this user, install and profile (app-data folder): separate profiles run
    // side by side.
    static QString instanceName(const QString& installDir, const QString& dataDir);

    // Sends this launch's link to a running instance. true: one was running and took it.
    bool forwardToRunning(const QString& name);
    // Becomes the running instance. false: the name could not be taken.
    bool listen(const QString& name);

private:
    void onConnection();
    void readFrom(QLocalSocket* socket);
    static void bringToFront();

    std::optional<QUrl> m_initial;
    QByteArray m_initialBytes;
    QPointer<QLocalServer> m_server;
};

// The link among the program's arguments (raw bytes of the first acceptable one).
std::optional<QUrl> linkInArguments(const QStringList& arguments, QByteArray* raw = nullptr);
