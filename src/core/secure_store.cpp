#include "core/secure_store.h"

#include <coroutine>
#include <deque>

namespace {

enum Op { Read, Write, Remove };

} // namespace

struct SecureStoreQueue::Job {
    int op = Read;
    QString key;
    QString value;
    std::optional<QString> text; // what a read found
    bool ok = false;
    bool done = false;
    std::coroutine_handle<> waiter;
};

struct SecureStoreQueue::State {
    SecureStore* store = nullptr;
    std::deque<std::shared_ptr<Job>> pending;
    bool alive = true;    // the queue object still exists
    bool pumping = false; // a pump coroutine owns the pending list
    bool running = false; // a job is with the store
};

namespace {

using Job = SecureStoreQueue::Job;
using State = SecureStoreQueue::State;

void finish(Job& job)
{
    job.done = true;
    if (const auto waiter = std::exchange(job.waiter, {}))
        waiter.resume();
}

// Suspends until the queue has run (or dropped) the job; the awaiting coroutine keeps the job.
// Not an aggregate, and trivially destructible: g++ 12 destroys a brace-initialised awaiter
// temporary twice.
struct JobDone {
    explicit JobDone(Job* j) : job(j) {}
    Job* job;
    bool await_ready() const noexcept { return job->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { job->waiter = h; }
    void await_resume() const noexcept {}
};

// Hands one job to the store. A job that throws counts as failed.
QCoro::Task<void> runJob(SecureStore& store, Job& job)
{
    try {
        if (job.op == Read) {
            job.text = co_await store.read(job.key);
            job.ok = job.text.has_value();
        } else if (job.op == Write) {
            job.ok = co_await store.write(job.key, job.value);
        } else {
            job.ok = co_await store.remove(job.key);
        }
    } catch (...) {
        job.text.reset();
        job.ok = false;
    }
}

// Runs pending jobs until none is left. A loop, not a chain of resumptions, so stores that finish
// at once do not deepen the stack. Holds the state, so it may outlive the queue.
QCoro::Task<void> pump(std::shared_ptr<State> state)
{
    state->pumping = true;
    std::shared_ptr<Job> job;
    while (state->alive && !state->pending.empty()) {
        job = std::move(state->pending.front());
        state->pending.pop_front();
        state->running = true;
        co_await runJob(*state->store, *job);
        state->running = false;
        // The awaiter runs now and may ask for more jobs or destroy the queue.
        finish(*job);
        job.reset();
    }
    state->pumping = false;
}

} // namespace

SecureStoreQueue::SecureStoreQueue(SecureStore& store) : m_state(std::make_shared<State>())
{
    m_state->store = &store;
}

SecureStoreQueue::~SecureStoreQueue()
{
    m_state->alive = false;
    // Jobs asked for by the awaiters resumed here are failed at once by enqueue().
    while (!m_state->pending.empty()) {
        const std::shared_ptr<Job> job = m_state->pending.front();
        m_state->pending.pop_front();
        finish(*job);
    }
}

std::shared_ptr<SecureStoreQueue::Job> SecureStoreQueue::enqueue(int op, QString key, QString value)
{
    auto job = std::make_shared<Job>();
    job->op = op;
    job->key = std::move(key);
    job->value = std::move(value);
    if (!m_state->alive) {
        job->done = true;
        return job;
    }
    m_state->pending.push_back(job);
    if (!m_state->pumping)
        pump(m_state); // runs until the store's first suspension; keeps itself alive after that
    return job;
}

// The coroutines below must not touch `this` after their first suspension: the queue may be gone.

QCoro::Task<std::optional<QString>> SecureStoreQueue::read(QString key)
{
    const auto job = enqueue(Read, std::move(key), {});
    co_await JobDone(job.get());
    std::optional<QString> text = job->text;
    co_return text;
}

QCoro::Task<bool> SecureStoreQueue::write(QString key, QString value)
{
    const auto job = enqueue(Write, std::move(key), std::move(value));
    co_await JobDone(job.get());
    const bool ok = job->ok;
    co_return ok;
}

QCoro::Task<bool> SecureStoreQueue::remove(QString key)
{
    const auto job = enqueue(Remove, std::move(key), {});
    co_await JobDone(job.get());
    const bool ok = job->ok;
    co_return ok;
}

void SecureStoreQueue::postWrite(QString key, QString value)
{
    enqueue(Write, std::move(key), std::move(value));
}

void SecureStoreQueue::postRemove(QString key)
{
    enqueue(Remove, std::move(key), {});
}

bool SecureStoreQueue::idle() const
{
    return !m_state->running && m_state->pending.empty();
}
