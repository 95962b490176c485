/*
 * Stores values in the desktop's key store, one job at a time. KeychainBackend wraps each
 * QtKeychain job in a task and sorts its outcome into done, failed or no key store.
 * DesktopSecureStore takes each call through the same steps: wait for the turn, use the backend or
 * the memory table, pass the turn on. The first job that finds no key store switches the object to
 * memory for the rest of its life.
 */
#include "secure_storage.h"

#include "lazy_plugins.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>


namespace {

// Valid only once the job has finished. Both flags stay false for a refused or failed job, and
// also for a missing entry, which read() and remove() then turn into a success.
KeyStoreResult resultOf(QKeychain::Job* job)
{
    KeyStoreResult r;
    r.ok = job->error() == QKeychain::NoError;
    r.noKeyStore = job->error() == QKeychain::NoBackendAvailable;
    return r;
}

class KeychainBackend final : public KeyStoreBackend {
public:
    explicit KeychainBackend(QString service) : m_service(std::move(service)) {}

    QCoro::Task<KeyStoreResult> read(QString key) override
    {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        prepare(job, key);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        KeyStoreResult r = resultOf(job);
        // An absent key is a successful read without a value, which keeps it apart from a refusal.
        if (job->error() == QKeychain::EntryNotFound)
            r.ok = true;
        else if (r.ok)
            r.value = job->textData();
        // The coroutine may be resuming inside the job's own finished signal, so the job must not
        // be deleted on the spot.
        job->deleteLater();
        co_return r;
    }

    QCoro::Task<KeyStoreResult> write(QString key, QString value) override
    {
        auto* job = new QKeychain::WritePasswordJob(m_service);
        prepare(job, key);
        job->setTextData(value);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        const KeyStoreResult r = resultOf(job);
        job->deleteLater();
        co_return r;
    }

    QCoro::Task<KeyStoreResult> remove(QString key) override
    {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        prepare(job, key);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        KeyStoreResult r = resultOf(job);
        // The entry is gone either way, so removing an absent key succeeds.
        if (job->error() == QKeychain::EntryNotFound)
            r.ok = true;
        job->deleteLater();
        co_return r;
    }

private:
    static void prepare(QKeychain::Job* job, const QString& key)
    {
        // The callers read the error and the text after the finished signal, so the job must not
        // delete itself; each caller does that instead.
        job->setAutoDelete(false);
        job->setInsecureFallback(false); // never a plain-text file
        job->setKey(key);
    }

    QString m_service;
};

} // namespace

std::unique_ptr<KeyStoreBackend> makeKeychainBackend(const QString& service)
{
    return std::make_unique<KeychainBackend>(service);
}

DesktopSecureStore::DesktopSecureStore(std::unique_ptr<KeyStoreBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
}

QCoro::Task<bool> DesktopSecureStore::waitTurn()
{
    // The queue is checked too, so that a new call cannot overtake those already waiting.
    if (!m_busy && m_turns.empty()) {
        m_busy = true;
        co_return true;
    }
    const std::shared_ptr<TurnQueue::Waiter> waiter = m_turns.join();
    // Given the turn, the waiter finds m_busy already set for it.
    const bool granted = co_await TurnQueue::Wait(waiter.get());
    co_return granted;
}

// Whoever was granted the turn must end here; a return that skipped it would leave m_busy set and
// later calls waiting. When the turn passes to a waiter, m_busy stays true on its behalf.
void DesktopSecureStore::endTurn()
{
    m_busy = m_turns.passTurn();
}

QCoro::Task<std::optional<QString>> DesktopSecureStore::read(QString key)
{
    QCoro::Task<bool> turn = waitTurn();
    if (!co_await std::move(turn))
        co_return std::nullopt;
    std::optional<QString> out;
    // Looked at only after the turn is granted, because the job before may just have switched to
    // memory.
    if (m_memoryOnly) {
        if (const auto it = m_memory.constFind(key); it != m_memory.cend())
            out = *it;
    } else {
        const KeyStoreResult r = co_await m_backend->read(key);
        if (r.noKeyStore) {
            m_memoryOnly = true;
            if (const auto it = m_memory.constFind(key); it != m_memory.cend())
                out = *it;
        } else if (r.ok) {
            // A failed read leaves the result empty, so the caller cannot tell it from an absent
            // key.
            out = r.value;
        }
    }
    endTurn();
    co_return out;
}

QCoro::Task<bool> DesktopSecureStore::write(QString key, QString value)
{
    QCoro::Task<bool> turn = waitTurn();
    if (!co_await std::move(turn))
        co_return false;
    bool ok = true;
    if (!m_memoryOnly) {
        const KeyStoreResult r = co_await m_backend->write(key, value);
        // Finding no key store is not a failure: ok stays true, the value goes into m_memory below
        // and the caller gets true. A refused job gives false and keeps nothing in memory.
        if (r.noKeyStore)
            m_memoryOnly = true;
        else
            ok = r.ok;
    }
    if (m_memoryOnly)
        m_memory.insert(key, value);
    endTurn();
    co_return ok;
}

QCoro::Task<bool> DesktopSecureStore::remove(QString key)
{
    QCoro::Task<bool> turn = waitTurn();
    if (!co_await std::move(turn))
        co_return false;
    bool ok = true;
    if (!m_memoryOnly) {
        const KeyStoreResult r = co_await m_backend->remove(key);
        if (r.noKeyStore)
            m_memoryOnly = true;
        else
            ok = r.ok;
    }
    // Needs no test of the mode: m_memory is filled only in memory mode, so otherwise this finds
    // nothing.
    m_memory.remove(key);
    endTurn();
    co_return ok;
}

extern "C" ULVO_EXPORT_SYMBOL SecureStore* ulvo_secure_storage_create()
{
    // Entries are filed under this service name; under another one, values already stored would
    // not be found.
    return new DesktopSecureStore(makeKeychainBackend(QStringLiteral("jor.kestravon.ulvo")));
}
