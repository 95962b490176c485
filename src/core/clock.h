#pragma once

// The one source of "now" and of timers for core and screens, so tests can move time.

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <chrono>
#include <memory>

// A timer driven by a Clock. Core code uses these instead of QTimer for its own schedules.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // (Re)starts the timer: it fires after interval, then every interval unless single-shot.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Applies from the next timeout on.
    virtual void setSingleShot(bool singleShot) = 0;

Q_SIGNALS:
    void timeout();
};

class Clock {
public:
    virtual ~Clock() = default;
    // Current local time.
    virtual QDateTime now() const = 0;
    // Microseconds since the epoch of now().
    virtual qint64 epochMicros() const;
    // Microseconds since the epoch, strictly increasing across calls (for local ids).
    qint64 uniqueMicros();
    // A new, stopped, periodic timer on this clock.
    virtual std::unique_ptr<ClockTimer> createTimer() = 0;

    // The process's real clock.
    static Clock& system();

private:
    qint64 m_lastMicros = 0;
};

class SystemClock final : public Clock {
public:
    // Intervals longer than longestTimerStep are waited out in steps of at most that length
    // (a QTimer holds at most about 24.8 days).
    static constexpr std::chrono::milliseconds kLongestTimerStep = std::chrono::hours(24);

    explicit SystemClock(std::chrono::milliseconds longestTimerStep = kLongestTimerStep);

    QDateTime now() const override;
    qint64 epochMicros() const override;
    std::unique_ptr<ClockTimer> createTimer() override;

private:
    std::chrono::milliseconds m_longestTimerStep;
};
