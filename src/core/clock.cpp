#include "core/clock.h"

#include <chrono>

qint64 Clock::uniqueMicros()
{
    const qint64 micros = epochMicros();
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

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::epochMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
