/*
 * Builds notices, numbering each newly constructed one from a process-wide counter.
 */
#include "core/app_notice.h"

#include <atomic>

namespace {

// Atomic, so constructions on different threads still get distinct serials.
std::atomic<quint64> nextSerial{1};

} // namespace

AppNotice::AppNotice(NoticeKind kind, QString icon, QString title, QString text)
    : m_serial(nextSerial.fetch_add(1, std::memory_order_relaxed)),
      m_kind(kind),
      m_icon(std::move(icon)),
      m_title(std::move(title)),
      m_text(std::move(text))
{
}
