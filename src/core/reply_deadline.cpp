/*
 * Aborts a network reply once a single-shot timer from the given clock runs out, and remembers
 * that it did.
 */
#include "core/reply_deadline.h"

#include <QtNetwork/QNetworkReply>

ReplyDeadline::ReplyDeadline(Clock& clock, QNetworkReply* reply, std::chrono::milliseconds limit)
    : m_timer(clock.createTimer())
{
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &ClockTimer::timeout, reply, [this, reply] {
        // Set before abort(), which emits finished() at once, so its handlers already see
        // expired() as true.
        m_expired = true;
        reply->abort();
    });
    m_timer->start(limit);
}

ReplyDeadline::~ReplyDeadline() = default;

void ReplyDeadline::stop()
{
    m_timer->stop();
}
