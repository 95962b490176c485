#include "support/manual_clock.h"

ManualClock::ManualClock(const QDateTime& start) : m_now(start) {}
