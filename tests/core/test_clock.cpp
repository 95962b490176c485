/*
 * Checks two clocks that hand out ClockTimer objects: ManualClock, whose time moves when a test
 * calls advance() or set(), and SystemClock, which runs on real time. The manual tests arm timers,
 * advance the clock and compare the recorded timeouts with exact millisecond offsets, so they need
 * no waiting. Handlers that restart, stop or destroy timers while advance() is still running get
 * tests of their own. The system tests spin the event loop, so they check counts and upper limits
 * on waiting, not exact times.
 */
#include "core/clock.h"
#include "support/manual_clock.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>

#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Local time, as no zone is given. Most checks look at the distance from this point and not at the
// date itself.
const QDateTime kStart(QDate(2025, 3, 5), QTime(10, 0));

// Milliseconds after kStart.
qint64 at(const ManualClock& clock)
{
    // Negative once the clock stands before the start: after advance(-5000) this gives -5000.
    return kStart.msecsTo(clock.now());
}

} // namespace

class TestClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the steps passed to advance() one after another and the offsets at which the
    // timer has to fire on the way.
    void manualTimerFiring_data()
    {
        QTest::addColumn<bool>("singleShot");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<QList<qint64>>("steps");
        QTest::addColumn<QList<qint64>>("fired"); // now() at each timeout, ms after start
        QTest::addColumn<bool>("activeAfter");

        // 5999 leaves the timer 1 ms short, the next step reaches 6000 and fires it. The further
        // 10000 ms add nothing, because a single-shot timer is disarmed by its timeout.
        QTest::addRow("single-shot fires once at its due time")
            << true << qint64(6000) << QList<qint64>{5999, 1, 10000} << QList<qint64>{6000} << false;
        // The step ends at 60000, yet the handler has to read 6000: during a timeout now() is the
        // due time, not the end of the step.
        QTest::addRow("single-shot in one long step") << true << qint64(6000) << QList<qint64>{60000}
                                                      << QList<qint64>{6000} << false;
        // After 20000 the last step runs to 85000 and passes 40000, 60000 and 80000. One long step
        // must yield every period in it, not a single merged timeout; the next one, at 100000, is
        // still pending.
        QTest::addRow("periodic fires once per elapsed period")
            << false << qint64(20000) << QList<qint64>{19999, 1, 65000}
            << QList<qint64>{20000, 40000, 60000, 80000} << true;
        // A step of 0 still delivers what is due. The second 0 shows that the timer does not fire
        // again.
        QTest::addRow("zero single-shot fires on advance(0)") << true << qint64(0) << QList<qint64>{0, 0}
                                                              << QList<qint64>{0} << false;
        QTest::addRow("not due yet") << true << qint64(1000) << QList<qint64>{999} << QList<qint64>{} << true;
        QTest::addRow("going back fires nothing") << true << qint64(1000) << QList<qint64>{-5000}
                                                  << QList<qint64>{} << true;
        // Intervals are counted in time advanced, not read off the wall clock. After -5000 the
        // full 1000 ms are still to go, so the timeout comes 1000 ms later, at -5000 + 1000 =
        // -4000.
        QTest::addRow("going back does not delay timers") << true << qint64(1000) << QList<qint64>{-5000, 1000}
                                                          << QList<qint64>{-4000} << false;
    }

    void manualTimerFiring()
    {
        QFETCH(bool, singleShot);
        QFETCH(qint64, interval);
        QFETCH(QList<qint64>, steps);
        QFETCH(QList<qint64>, fired);
        QFETCH(bool, activeAfter);

        ManualClock clock(kStart);
        auto timer = clock.createTimer();
        QVERIFY(!timer->isActive());
        timer->setSingleShot(singleShot);
        QList<qint64> seen;
        // The offset is taken inside the handler, so the list holds the time seen during the
        // timeout and not the time after the step.
        connect(timer.get(), &ClockTimer::timeout, this, [&] { seen.append(at(clock)); });
        timer->start(std::chrono::milliseconds(interval));
        QVERIFY(timer->isActive());

        qint64 total = 0;
        for (qint64 step : steps) {
            clock.advance(step);
            total += step;
        }
        // Comparing whole lists catches a missing, an extra and a mistimed timeout alike.
        QCOMPARE(seen, fired);
        QCOMPARE(timer->isActive(), activeAfter);
        // However many due times advance() stops at, the clock must end exactly at the sum of the
        // steps, negative ones included.
        QCOMPARE(at(clock), total);
    }

    void manualTimersFireInDueOrder()
    {
        ManualClock clock(kStart);
        QStringList seen;
        std::vector<std::unique_ptr<ClockTimer>> timers;
        auto add = [&](const QString& name, std::chrono::milliseconds interval, bool singleShot) {
            auto timer = clock.createTimer();
            timer->setSingleShot(singleShot);
            // The name is captured by copy because the handler outlives this call of add; seen and
            // clock live as long as the test and are captured by reference.
            connect(timer.get(), &ClockTimer::timeout, this,
                    [&seen, &clock, name] { seen.append(name + u'@' + QString::number(at(clock))); });
            timer->start(interval);
            // The vector keeps the timer alive. Left in the local variable, it would be destroyed
            // on return and drop out of the clock.
            timers.push_back(std::move(timer));
        };
        add(u"c"_s, 3000ms, true);
        add(u"p"_s, 1000ms, false);
        add(u"a"_s, 1000ms, true); // due with p's first period; armed later, fires after it
        add(u"b"_s, 2500ms, true);

        // Timers due at the same moment fire in the order they were armed. At 3000 that puts c,
        // armed at the start, before p, whose third period was armed at 2000.
        clock.advance(3000);
        QCOMPARE(seen, (QStringList{u"p@1000"_s, u"a@1000"_s, u"p@2000"_s, u"b@2500"_s, u"c@3000"_s,
                                    u"p@3000"_s}));
        // Only the periodic p is left. It fired at 3000 and is next due at 4000, hence the 1000 ms
        // below.
        QCOMPARE(clock.activeTimers(), 1);
        QCOMPARE(clock.msecsToNextTimeout(), std::optional<qint64>(1000));
    }

    void manualTimerChangedFromItsHandler_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<qint64>>("fired");
        QTest::addColumn<bool>("activeAfter");

        // A periodic 1000 ms timer; the handler acts at its first timeout. Then 10 s pass.
        QTest::addRow("stop") << u"stop"_s << QList<qint64>{1000} << false;
        // The new interval replaces the old one for good: 1000 + 3000 = 4000, then 7000 and 10000.
        // No timeout is left over at 2000, and one due exactly at the end of the step still
        // counts.
        QTest::addRow("restart with a longer interval")
            << u"restart"_s << QList<qint64>{1000, 4000, 7000, 10000} << true;
        QTest::addRow("turn single-shot and restart") << u"single"_s << QList<qint64>{1000, 1500} << false;
        // Starting with 0 ms at 1000 makes the timer due at once, so it fires again within the
        // same advance() and at the same offset.
        QTest::addRow("restart now (zero interval), once") << u"zero"_s << QList<qint64>{1000, 1000} << false;
    }

    void manualTimerChangedFromItsHandler()
    {
        QFETCH(QString, action);
        QFETCH(QList<qint64>, fired);
        QFETCH(bool, activeAfter);

        ManualClock clock(kStart);
        auto timer = clock.createTimer();
        QList<qint64> seen;
        connect(timer.get(), &ClockTimer::timeout, this, [&] {
            seen.append(at(clock));
            if (seen.size() > 1) {
                // This timer is still periodic with a zero interval, so it has to be stopped at
                // its second timeout to end up inactive.
                if (action == u"zero")
                    timer->stop();
                return;
            }
            if (action == u"stop") {
                timer->stop();
            } else if (action == u"restart") {
                timer->start(3000ms);
            } else if (action == u"single") {
                timer->setSingleShot(true);
                timer->start(500ms);
            } else if (action == u"zero") {
                timer->start(0ms);
            }
        });
        timer->start(1000ms);
        clock.advance(10000);
        QCOMPARE(seen, fired);
        QCOMPARE(timer->isActive(), activeAfter);
        // The clock's own count must agree with the timer's flag, also after a change made in the
        // middle of a timeout.
        QCOMPARE(clock.activeTimers(), activeAfter ? 1 : 0);
    }

    void manualHandlerStartsAndStopsOthers()
    {
        ManualClock clock(kStart);
        auto first = clock.createTimer();
        auto second = clock.createTimer();
        auto third = clock.createTimer();
        first->setSingleShot(true);
        second->setSingleShot(true);
        third->setSingleShot(true);
        QStringList seen;
        // Changes made here must take effect in the advance() already under way. The start of
        // third counts from the current timeout: 1000 + 500 = 1500, not from 5000, where the step
        // ends.
        connect(first.get(), &ClockTimer::timeout, this, [&] {
            seen.append(u"first@"_s + QString::number(at(clock)));
            second->stop();         // was due at 2000
            third->start(500ms);    // due at 1500, inside the same advance
        });
        connect(second.get(), &ClockTimer::timeout, this, [&] { seen.append(u"second"_s); });
        connect(third.get(), &ClockTimer::timeout, this,
                [&] { seen.append(u"third@"_s + QString::number(at(clock))); });
        first->start(1000ms);
        second->start(2000ms);
        clock.advance(5000);
        QCOMPARE(seen, (QStringList{u"first@1000"_s, u"third@1500"_s}));
        QCOMPARE(clock.activeTimers(), 0);
    }

    void manualTimerDestroyedInItsHandler()
    {
        ManualClock clock(kStart);
        auto doomed = clock.createTimer();
        auto other = clock.createTimer();
        other->setSingleShot(true);
        int doomedFired = 0;
        int otherFired = 0;
        // The sender is destroyed during its own signal, so advance() must not touch it
        // afterwards, and the reset has to be the handler's last action. Being periodic, the timer
        // would otherwise fire five times in 5000 ms.
        connect(doomed.get(), &ClockTimer::timeout, this, [&] {
            ++doomedFired;
            doomed.reset();
        });
        connect(other.get(), &ClockTimer::timeout, this, [&] { ++otherFired; });
        doomed->start(1000ms);
        other->start(1500ms);
        QCOMPARE(clock.activeTimers(), 2);
        clock.advance(5000);
        QCOMPARE(doomedFired, 1);
        // The step must carry on to 1500 after losing a timer at 1000.
        QCOMPARE(otherFired, 1);
        QVERIFY(!doomed);
        QCOMPARE(clock.activeTimers(), 0);
    }

    void manualActiveTimers()
    {
        ManualClock clock(kStart);
        QCOMPARE(clock.activeTimers(), 0);
        QCOMPARE(clock.msecsToNextTimeout(), std::nullopt);
        auto periodic = clock.createTimer();
        periodic->start(20s);
        periodic->start(20s); // restarting does not add a timer
        QCOMPARE(clock.activeTimers(), 1);
        {
            auto passing = clock.createTimer();
            passing->start(6s);
            QCOMPARE(clock.activeTimers(), 2);
            // The nearest due time wins: 6 s against 20 s.
            QCOMPARE(clock.msecsToNextTimeout(), std::optional<qint64>(6000));
        }
        // Leaving the scope destroyed a timer that was still armed, and that alone must take it
        // off the clock's count.
        QCOMPARE(clock.activeTimers(), 1);
        periodic->stop();
        QCOMPARE(clock.activeTimers(), 0);
        QVERIFY(!periodic->isActive());
    }

    void manualTimerOutlivesClock()
    {
        // Declared outside the inner scope so that the clock is destroyed first, with the timer
        // still armed.
        std::unique_ptr<ClockTimer> timer;
        {
            ManualClock clock(kStart);
            timer = clock.createTimer();
            timer->start(1s);
        }
        timer->stop();
        timer->start(1s); // a detached timer never fires but must not crash
        timer.reset();
    }

    void manualSetMovesWallTimeOnly()
    {
        ManualClock clock(kStart);
        auto timer = clock.createTimer();
        timer->setSingleShot(true);
        int fired = 0;
        connect(timer.get(), &ClockTimer::timeout, this, [&] { ++fired; });
        timer->start(6s);
        // Three days go by on the wall clock, far more than the 6 s interval, but set() neither
        // fires the timer nor shortens its wait. The full 6000 ms must still be advanced: 5999 is
        // too little, 1 more fires it.
        clock.set(kStart.addDays(3));
        QCOMPARE(fired, 0);
        clock.advance(5999);
        QCOMPARE(fired, 0);
        clock.advance(1);
        QCOMPARE(fired, 1);
        QCOMPARE(clock.now(), kStart.addDays(3).addMSecs(6000));
    }

    void systemTimerFires_data()
    {
        QTest::addColumn<bool>("singleShot");
        QTest::addColumn<int>("longestStep");  // ms; the interval is waited out in steps of this
        QTest::addColumn<int>("interval");     // ms
        QTest::addColumn<int>("wanted");       // timeouts to wait for

        QTest::addRow("single-shot") << true << 0 << 20 << 1;
        QTest::addRow("periodic") << false << 0 << 10 << 3;
        // 40 is not a multiple of 3, so whole steps do not add up to the interval; the same holds
        // for 20 in the next row.
        QTest::addRow("single-shot in steps") << true << 3 << 40 << 1;
        QTest::addRow("periodic in steps") << false << 3 << 20 << 3;
    }

    void systemTimerFires()
    {
        QFETCH(bool, singleShot);
        QFETCH(int, longestStep);
        QFETCH(int, interval);
        QFETCH(int, wanted);

        // A row with 0 takes the default constructor and so the clock's own longest step.
        SystemClock clock = longestStep > 0 ? SystemClock(std::chrono::milliseconds(longestStep)) : SystemClock();
        auto timer = clock.createTimer();
        timer->setSingleShot(singleShot);
        int fired = 0;
        connect(timer.get(), &ClockTimer::timeout, this, [&] { ++fired; });
        timer->start(std::chrono::milliseconds(interval));
        QVERIFY(timer->isActive());
        // The 10 s are only an upper limit: the wait ends as soon as the count is reached, and a
        // slow machine has time to spare.
        QTRY_VERIFY_WITH_TIMEOUT(fired >= wanted, 10000);
        if (singleShot) {
            QVERIFY(!timer->isActive());
            QTest::qWait(3 * interval);
            QCOMPARE(fired, 1);
        } else {
            QVERIFY(timer->isActive());
            timer->stop();
            // The count is read after stop(), since a periodic timer may have passed the wanted
            // number by then. Three more intervals must leave it unchanged.
            const int stoppedAt = fired;
            QTest::qWait(3 * interval);
            QCOMPARE(fired, stoppedAt);
        }
    }

    void systemTimerLongIntervals_data()
    {
        QTest::addColumn<int>("longestStep"); // 0: the default
        QTest::addColumn<qint64>("interval");

        // The cast on the first factor keeps the product out of int: 30 days are 2592000000 ms,
        // above the int limit of 2147483647.
        QTest::addRow("30 days (beyond what a QTimer holds)") << 0 << qint64(30) * 24 * 3600 * 1000;
        QTest::addRow("a year") << 0 << qint64(365) * 24 * 3600 * 1000;
        // Many steps end within the 60 ms the test waits, and none of them may be taken for the
        // end of the interval.
        QTest::addRow("10 s in 2 ms steps") << 2 << qint64(10000);
    }

    // Such timers stay armed and do not fire early (a plain QTimer would overflow and refuse).
    void systemTimerLongIntervals()
    {
        QFETCH(int, longestStep);
        QFETCH(qint64, interval);

        SystemClock clock = longestStep > 0 ? SystemClock(std::chrono::milliseconds(longestStep)) : SystemClock();
        for (bool singleShot : {true, false}) {
            auto timer = clock.createTimer();
            timer->setSingleShot(singleShot);
            int fired = 0;
            connect(timer.get(), &ClockTimer::timeout, this, [&] { ++fired; });
            timer->start(std::chrono::milliseconds(interval));
            QTest::qWait(60);
            QCOMPARE(fired, 0);
            QVERIFY(timer->isActive());
        }
    }

    void systemTimerRestartedAndDestroyedInHandler()
    {
        auto& clock = Clock::system();
        auto timer = clock.createTimer();
        timer->setSingleShot(true);
        int fired = 0;
        // The single-shot timer is re-armed from its own timeout twice and destroyed in the third,
        // so the empty pointer is the sign that the chain has ended.
        connect(timer.get(), &ClockTimer::timeout, this, [&] {
            if (++fired < 3)
                timer->start(5ms);
            else
                timer.reset();
        });
        timer->start(5ms);
        QTRY_VERIFY_WITH_TIMEOUT(!timer, 10000);
        // Six more intervals, to show that nothing fires after the timer is gone.
        QTest::qWait(30);
        QCOMPARE(fired, 3);
    }
};

// Runs with a QCoreApplication and no GUI; the system timers need its event loop.
QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
