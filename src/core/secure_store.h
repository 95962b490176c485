#pragma once

// The platform key store (the token lives there and in memory only) and a FIFO in front of it.

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0; // nullopt: absent or failed
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;    // false: failed
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// Runs the jobs of a store strictly one after another in the order they were asked for, so a
// delete and a later write never finish out of order. Jobs may be started without being awaited
// (fire-and-forget): the queue keeps them alive and runs them anyway. A job that throws counts as
// failed. Destroying the queue drops the jobs not yet started (their awaiters see a failure at
// once); the one running finishes against the store, which must outlive it.
class SecureStoreQueue {
public:
    explicit SecureStoreQueue(SecureStore& store);
    ~SecureStoreQueue();
    SecureStoreQueue(const SecureStoreQueue&) = delete;
    SecureStoreQueue& operator=(const SecureStoreQueue&) = delete;

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<bool> write(QString key, QString value);
    QCoro::Task<bool> remove(QString key);

    // Fire-and-forget forms; failures are swallowed.
    void postWrite(QString key, QString value);
    void postRemove(QString key);

    // No job waiting or running.
    bool idle() const;

    // Internals, shared with the coroutines that may outlive the queue.
    struct Job;
    struct State;

private:
    std::shared_ptr<Job> enqueue(int op, QString key, QString value);

    std::shared_ptr<State> m_state;
};
