#pragma once

// An overall limit on one network reply, on the injectable clock: when it runs out the reply is
// aborted and counts as timed out. Lives as long as the wait for the reply (a coroutine's local).

#include "core/clock.h"

#include <chrono>
#include <memory>

class QNetworkReply;

class ReplyDeadline {
public:
    // Starts at once; the reply must outlive the wait or go first (the timer then does nothing).
    ReplyDeadline(Clock& clock, QNetworkReply* reply, std::chrono::milliseconds limit);
    ~ReplyDeadline();
    ReplyDeadline(const ReplyDeadline&) = delete;
    ReplyDeadline& operator=(const ReplyDeadline&) = delete;

    // The limit ran out and the reply was aborted.
    bool expired() const { return m_expired; }
    void stop();

private:
    std::unique_ptr<ClockTimer> m_timer;
    bool m_expired = false;
};
