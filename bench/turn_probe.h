#pragma once

// What a slow turn of the event loop held: with the probe on, every event the application
// delivers at the top level is timed (the loop thread's CPU and the wall clock), and a turn that
// took longer than a threshold prints its events, slowest first, with what each was for.

#include "thread_time.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QMetaEnum>
#include <QtCore/QObject>
#include <QtWidgets/QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

class ProbedApplication : public QApplication {
public:
    using QApplication::QApplication;

    struct Delivered {
        const char* receiver;
        QString name;
        int type;
        double cpuMs;
        double wallMs;
    };

    void setProbing(bool on) { m_probing = on; }
    bool probing() const { return m_probing; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_probing || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const double cpu = cpuNow();
        QElapsedTimer wall;
        wall.start();
        const int type = int(event->type());
        const char* cls = receiver->metaObject()->className();
        // A receiver without a name goes by its parent's.
        QString name = receiver->objectName();
        if (name.isEmpty() && receiver->parent()) {
            const QObject* p = receiver->parent();
            name = u"of "_s + QString::fromLatin1(p->metaObject()->className())
                + (p->objectName().isEmpty() ? QString() : u' ' + p->objectName());
        }
        const bool done = QApplication::notify(receiver, event);
        m_turn.push_back({cls, name, type, cpuNow() - cpu, double(wall.nsecsElapsed()) / 1e6});
        --m_depth;
        return done;
    }

    // Starts a turn's record.
    void beginTurn()
    {
        m_turn.clear();
        m_faults = faultsNow();
    }
    // Prints the turn's events when the turn took more than `thresholdMs` of the thread's CPU.
    void endTurn(const char* what, qsizetype index, double turnCpuMs, double turnWallMs, double thresholdMs)
    {
        if (turnCpuMs <= thresholdMs)
            return;
        std::vector<Delivered> events = m_turn;
        double cpuSum = 0;
        for (const Delivered& d : events)
            cpuSum += d.cpuMs;
        std::sort(events.begin(), events.end(), [](const Delivered& a, const Delivered& b) { return a.cpuMs > b.cpuMs; });
        std::printf("  slow turn, %s %lld: %.3f ms CPU, %.3f ms wall, %ld page faults, %zu events holding %.3f ms "
                    "CPU\n",
                    what, static_cast<long long>(index), turnCpuMs, turnWallMs, faultsNow() - m_faults, events.size(),
                    cpuSum);
        const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
        for (size_t i = 0; i < events.size() && i < 5; ++i) {
            const Delivered& d = events.at(i);
            const char* type = types.valueToKey(d.type);
            std::printf("    %.3f ms CPU, %.3f ms wall: %s to %s%s%s\n", d.cpuMs, d.wallMs, type ? type : "event",
                        d.receiver, d.name.isEmpty() ? "" : " ", qPrintable(d.name));
        }
    }

private:
    static double cpuNow()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }

    // The thread's page faults so far.
    static long faultsNow()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    long m_faults = 0;
    bool m_probing = false;
    int m_depth = 0;
    std::vector<Delivered> m_turn;
};
