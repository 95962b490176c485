/*
 * Supplies the real clock and its timers. SystemClock hands out timers that each wrap one
 * single-shot QTimer, armed again step by step until a due time on the steady clock, so changing
 * the wall clock does not move a timeout. Unique microsecond values come from the base class,
 * which builds on the clock's epochMicros and remembers the last value it gave.
 */
#include "core/clock.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>

namespace {

// A QTimer that fires once per step; intervals longer than one step are waited out in several,
// measured against the steady clock so the steps do not drift.
class SystemClockTimer final : public ClockTimer {
public:
    explicit SystemClockTimer(std::chrono::milliseconds longestStep) : m_longestStep(longestStep)
    {
        // Even a periodic timer uses a single-shot QTimer, because the length of each step is
        // worked out anew in arm().
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { onStep(); });
    }

    void start(std::chrono::milliseconds interval) override
    {
        m_interval = std::max(interval, std::chrono::milliseconds(0));
        m_active = true;
        m_due = std::chrono::steady_clock::now() + m_interval;
        arm();
    }

    void stop() override
    {
        m_active = false;
        m_timer.stop();
    }

    bool isActive() const override { return m_active; }

    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

private:
    // Waits for the rest of the interval or one longest step, whichever is shorter. With steps of
    // 24 h, an interval of 60 h is waited out as 24, 24 and 12 h, and only the last step leads to
    // a timeout.
    void arm()
    {
        using namespace std::chrono;
        const auto remaining =
            std::max(duration_cast<milliseconds>(m_due - steady_clock::now()), milliseconds(0));
        m_lastStep = remaining <= m_longestStep;
        const auto step = m_lastStep ? remaining : m_longestStep;
        m_timer.setTimerType(step >= seconds(2) ? Qt::CoarseTimer : Qt::PreciseTimer);
        m_timer.start(step);
    }

    void onStep()
    {
        if (!m_active)
            return;
        if (!m_lastStep) {
            arm();
            return;
        }
        if (m_singleShot) {
            // Cleared before the signal, so a handler sees the timer as inactive and its own
            // start() is not undone afterwards.
            m_active = false;
        } else {
            // The next period counts from the planned time; after a long stall it counts from now.
            const auto now = std::chrono::steady_clock::now();
            // With a period of 10 s due at 10 s, handling it at 12 s plans the next for 20 s.
            // Handling it at 25 s plans 35 s, and the missed period is not made up.
            m_due += m_interval;
            if (m_due <= now)
                m_due = now + m_interval;
            arm();
        }
        // Last: a handler may restart, stop or destroy this timer.
        Q_EMIT timeout();
    }

    QTimer m_timer;
    std::chrono::milliseconds m_longestStep;
    std::chrono::milliseconds m_interval{0};
    std::chrono::steady_clock::time_point m_due;
    bool m_singleShot = false;
    bool m_active = false;
    bool m_lastStep = true;
};

} // namespace

qint64 Clock::uniqueMicros()
{
    const qint64 micros = epochMicros();
    // Two calls within microsecond 500 give 500 and 501. If the clock is set back, the values go
    // on rising by one from the last.
    m_lastMicros = micros > m_lastMicros ? micros : m_lastMicros + 1;
    return m_lastMicros;
}

qint64 Clock::epochMicros() const
{
    return now().toMSecsSinceEpoch() * 1000;
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

// A step of zero would re-arm endlessly without waiting, so at least one millisecond is enforced.
SystemClock::SystemClock(std::chrono::milliseconds longestTimerStep)
    : m_longestTimerStep(std::clamp(longestTimerStep, std::chrono::milliseconds(1), kLongestTimerStep))
{
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::epochMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<ClockTimer> SystemClock::createTimer()
{
    return std::make_unique<SystemClockTimer>(m_longestTimerStep);
}
