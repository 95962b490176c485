#pragma once

// The one source of "now" for core and screens, so tests can move time.

#include <QtCore/QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    // Current local time.
    virtual QDateTime now() const = 0;
    // Microseconds since the epoch of now().
    virtual qint64 epochMicros() const;
    // Microseconds since the epoch, strictly increasing across calls (for local ids).
    qint64 uniqueMicros();

    // The process's real clock.
    static Clock& system();

private:
    qint64 m_lastMicros = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 epochMicros() const override;
};
