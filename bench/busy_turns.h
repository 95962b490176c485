#pragma once

// Which turns of the event loop did something: a probe that runs every turn (a zero timer) would
// otherwise make most samples of a loop-block line its own idle turns, and a block that comes
// once a pass would never reach their 99th percentile. Counts the events this thread's objects
// get, but for the probe's own.

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>

class BusyTurns : public QObject {
public:
    explicit BusyTurns(const QObject* probe) : m_probe(probe) { QCoreApplication::instance()->installEventFilter(this); }
    ~BusyTurns() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Whether an event other than the probe's came since the last call.
    bool busySinceLast()
    {
        const bool busy = m_events != m_seen;
        m_seen = m_events;
        return busy;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_probe)
            ++m_events;
        return QObject::eventFilter(watched, event);
    }

private:
    const QObject* m_probe;
    quint64 m_events = 0;
    quint64 m_seen = 0;
};
