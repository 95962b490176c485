#pragma once

#include "core/clock.h"

#include <optional>
#include <vector>

class ManualClockTimer;

// A clock that stands still until the test moves it. Its timers fire only inside advance().
// Timers count elapsed time like a monotonic clock: set() moves the wall time without making
// any timer due earlier or later.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    void set(const QDateTime& t) { m_now = t; }
    // Moves now forward and fires every timer that falls due on the way, in due-time order
    // (timers due at the same moment in the order they were armed), with now() equal to the
    // timer's due time while its timeout is emitted. A negative step moves now back and fires
    // nothing.
    void advance(qint64 msecs);

    std::unique_ptr<ClockTimer> createTimer() override;

    // How many timers of this clock are running.
    int activeTimers() const;
    // Milliseconds until the next timer falls due; nullopt when none runs.
    std::optional<qint64> msecsToNextTimeout() const;

private:
    friend class ManualClockTimer;

    ManualClockTimer* nextDue(qint64 until) const;

    QDateTime m_now;
    qint64 m_elapsed = 0;   // monotonic milliseconds moved by advance()
    qint64 m_nextArm = 0;   // orders timers that fall due at the same moment
    std::vector<ManualClockTimer*> m_timers;
};
