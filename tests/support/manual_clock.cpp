/*
 * Simulates time for tests. Timers register with the clock that made them, and advance() steps
 * from one due timer to the next, moving wall and elapsed time together before it emits the
 * timeout. Due times are kept in elapsed milliseconds, so a change of the wall time alone leaves
 * them untouched. Clock and timers may be destroyed in either order, since each side unlinks
 * itself from the other.
 */
#include "support/manual_clock.h"

#include <algorithm>

class ManualClockTimer final : public ClockTimer {
public:
    explicit ManualClockTimer(ManualClock* clock) : m_clock(clock) { m_clock->m_timers.push_back(this); }

    ~ManualClockTimer() override
    {
        if (m_clock)
            std::erase(m_clock->m_timers, this);
    }

    void start(std::chrono::milliseconds interval) override
    {
        m_interval = std::max<qint64>(interval.count(), 0);
        m_active = true;
        if (m_clock)
            arm(m_clock->m_elapsed + m_interval);
    }

    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

private:
    friend class ManualClock;

    void arm(qint64 due)
    {
        m_due = due;
        // A restarted timer takes a new number and so goes behind those already armed for the same
        // moment.
        m_order = m_clock->m_nextArm++;
    }

    ManualClock* m_clock;
    qint64 m_interval = 0;
    qint64 m_due = 0;
    qint64 m_order = 0;
    bool m_singleShot = false;
    bool m_active = false;
};

ManualClock::ManualClock(const QDateTime& start) : m_now(start) {}

ManualClock::~ManualClock()
{
    for (ManualClockTimer* timer : m_timers)
        timer->m_clock = nullptr;
}

ManualClockTimer* ManualClock::nextDue(qint64 until) const
{
    ManualClockTimer* best = nullptr;
    for (ManualClockTimer* timer : m_timers) {
        if (!timer->m_active || timer->m_due > until)
            continue;
        if (!best || timer->m_due < best->m_due || (timer->m_due == best->m_due && timer->m_order < best->m_order))
            best = timer;
    }
    return best;
}

void ManualClock::advance(qint64 msecs)
{
    if (msecs < 0) {
        m_now = m_now.addMSecs(msecs);
        return;
    }
    const qint64 until = m_elapsed + msecs;
    // Searched afresh each round because handlers may change the list. For example, advance(250)
    // with a repeating 100 ms timer fires at 100 and 200, then the code after the loop adds the
    // last 50.
    while (ManualClockTimer* timer = nextDue(until)) {
        m_now = m_now.addMSecs(timer->m_due - m_elapsed);
        m_elapsed = timer->m_due;
        // The timer's state is settled before the emit, so a start() or stop() in the handler has
        // the last word.
        if (timer->m_singleShot)
            timer->m_active = false;
        else
            timer->arm(timer->m_due + std::max<qint64>(timer->m_interval, 1)); // a 0 ms period would never end
        // The handler may restart, stop or destroy the timer, or others: nothing of it is kept.
        Q_EMIT timer->timeout();
    }
    if (until > m_elapsed) { // a handler may have advanced the clock further itself
        m_now = m_now.addMSecs(until - m_elapsed);
        m_elapsed = until;
    }
}

std::unique_ptr<ClockTimer> ManualClock::createTimer()
{
    return std::make_unique<ManualClockTimer>(this);
}

int ManualClock::activeTimers() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](const ManualClockTimer* t) { return t->m_active; }));
}

std::optional<qint64> ManualClock::msecsToNextTimeout() const
{
    std::optional<qint64> next;
    for (const ManualClockTimer* timer : m_timers) {
        if (timer->m_active && (!next || timer->m_due - m_elapsed < *next))
            next = timer->m_due - m_elapsed;
    }
    return next;
}
