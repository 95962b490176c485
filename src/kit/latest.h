#pragma once

// "Busy, and the newest attempt wins": a screen takes a ticket before it awaits an operation and,
// once the answer is in, acts on it only if no later attempt has started and none was dropped.
// LoadOrder keeps the newest answer taken so far instead.

#include <QtCore/QtGlobal>

namespace ui {

class Latest {
public:
    // Starts an attempt: busy, and every ticket handed out before is stale.
    quint64 begin()
    {
        m_busy = true;
        return ++m_attempt;
    }
    // Ends the attempt of the ticket: true (and no longer busy) only for the newest one.
    bool end(quint64 ticket)
    {
        if (ticket != m_attempt)
            return false;
        m_busy = false;
        return true;
    }
    // Abandons the attempt under way: its answer will be dropped.
    void drop()
    {
        ++m_attempt;
        m_busy = false;
    }
    // Whether the ticket is still the newest (for answers that do not end the attempt).
    bool isLatest(quint64 ticket) const { return ticket == m_attempt; }
    bool busy() const { return m_busy; }

private:
    quint64 m_attempt = 0;
    bool m_busy = false;
};

// Loads numbered as they start, each answer taken only when no later-started load has been taken:
// a slow answer never replaces a newer one, and an earlier answer still counts while the later
// load is under way.
class LoadOrder {
public:
    quint64 begin() { return ++m_started; }
    // True, and remembered, for the newest answer so far.
    bool take(quint64 load)
    {
        if (load <= m_taken)
            return false;
        m_taken = load;
        return true;
    }

private:
    quint64 m_started = 0;
    quint64 m_taken = 0;
};

} // namespace ui
