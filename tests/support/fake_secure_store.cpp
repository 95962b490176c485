/*
 * Keeps secrets in a map and plays each job as a coroutine: begin() fixes its delay and outcome,
 * wait() suspends it, and finish() logs it or throws. The map is read or changed only after
 * finish(), so jobs take effect in completion order, not start order. A write taking 50 ms and a
 * read started just after it with 10 ms therefore leave the read with the old value.
 */
#include "support/fake_secure_store.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

std::optional<QString> FakeSecureStore::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

// Waits out the delay; false when the store was destroyed meanwhile.
QCoro::Task<bool> FakeSecureStore::wait(std::chrono::milliseconds delay)
{
    // No suspension here, so a job without delay completes inside the call and needs no event
    // loop.
    if (delay.count() <= 0)
        co_return true;
    // The timer lives in the coroutine frame, not under the store, so it still fires after the
    // store is gone. The guarded pointer then tells the job to touch no members.
    QPointer<FakeSecureStore> self(this);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(delay);
    co_await timer;
    co_return !self.isNull();
}

// The delay and outcome of a job starting now.
FakeSecureStore::Plan FakeSecureStore::begin(bool failing)
{
    ++m_running;
    Plan plan{m_delay, std::nullopt};
    if (!m_plans.empty()) {
        plan = m_plans.front();
        m_plans.pop_front();
    }
    // A planned outcome wins over throwing, which wins over the failure flag of the job's kind. A
    // plan with a delay alone keeps that delay and takes the default outcome.
    if (!plan.outcome)
        plan.outcome = m_throwing ? Outcome::Throw : failing ? Outcome::Fail : Outcome::Ok;
    return plan;
}

void FakeSecureStore::finish(const QString& entry, Outcome outcome)
{
    // Counted down first, so running() is right even when the outcome throws.
    --m_running;
    switch (outcome) {
    case Outcome::Ok: m_log.append(entry); break;
    case Outcome::Fail: m_log.append(entry + u" failed"_s); break;
    case Outcome::Throw:
        m_log.append(entry + u" threw"_s);
        throw std::runtime_error("key store failure");
    }
}

QCoro::Task<std::optional<QString>> FakeSecureStore::read(QString key)
{
    const Plan plan = begin(m_failReads);
    const Outcome result = *plan.outcome;
    if (!co_await wait(plan.delay))
        co_return std::nullopt;
    finish(u"read "_s + key, result);
    if (result != Outcome::Ok)
        co_return std::nullopt;
    co_return value(key);
}

QCoro::Task<bool> FakeSecureStore::write(QString key, QString value)
{
    const Plan plan = begin(m_failWrites);
    const Outcome result = *plan.outcome;
    if (!co_await wait(plan.delay))
        co_return false;
    finish(u"write "_s + key + u'=' + value, result);
    if (result != Outcome::Ok)
        co_return false;
    // Reached only on success; a failed or throwing write leaves the old value in place.
    m_values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> FakeSecureStore::remove(QString key)
{
    const Plan plan = begin(m_failRemoves);
    const Outcome result = *plan.outcome;
    if (!co_await wait(plan.delay))
        co_return false;
    finish(u"remove "_s + key, result);
    if (result != Outcome::Ok)
        co_return false;
    m_values.remove(key);
    co_return true;
}
