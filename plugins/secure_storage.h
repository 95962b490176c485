#pragma once

// The token's key store: the desktop's (Secret Service or KWallet through QtKeychain), never a
// plain-text file. When the desktop has no key store, values live in memory for this run only.
// Jobs run one after another in the order they were asked for.

#include "base/turn_queue.h"
#include "core/secure_store.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <memory>

// One job of a key store. `noKeyStore`: the desktop has none (as opposed to a refused or failed job).
struct KeyStoreResult {
    bool ok = false;
    bool noKeyStore = false;
    std::optional<QString> value; // a read's value; none when absent
};

class KeyStoreBackend {
public:
    virtual ~KeyStoreBackend() = default;
    virtual QCoro::Task<KeyStoreResult> read(QString key) = 0;
    virtual QCoro::Task<KeyStoreResult> write(QString key, QString value) = 0;
    virtual QCoro::Task<KeyStoreResult> remove(QString key) = 0;
};

// QtKeychain with its insecure fallback off.
std::unique_ptr<KeyStoreBackend> makeKeychainBackend(const QString& service);

class DesktopSecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    explicit DesktopSecureStore(std::unique_ptr<KeyStoreBackend> backend, QObject* parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // The desktop turned out to have no key store: values are kept in memory from then on.
    bool memoryOnly() const { return m_memoryOnly; }

private:
    // True with the turn; false when the store went away while waiting (touch nothing of it then).
    QCoro::Task<bool> waitTurn();
    void endTurn();

    std::unique_ptr<KeyStoreBackend> m_backend;
    QHash<QString, QString> m_memory;
    // A job has the turn (running, or woken and not yet started).
    bool m_busy = false;
    TurnQueue m_turns;
    bool m_memoryOnly = false;
};
