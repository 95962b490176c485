/*
 * Drives SecureStoreQueue against FakeSecureStore to pin down that jobs run one at a time, in the
 * order they were asked for. Tests script the fake's delays and outcomes first, then ask the queue
 * for jobs, and finally compare the fake's log, which gains an entry as a job finishes, and the
 * value left in the store. Further tests cover failing jobs, tasks nobody awaits, jobs asked for
 * by resuming awaiters, and a queue destroyed with work outstanding. The store is declared before
 * the queue because the queue works on it by reference and a started job may outlast the queue.
 */
#include "core/secure_store.h"
#include "support/fake_secure_store.h"
#include "support/test_util.h"

#include <QtTest/QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testutil::await;

using Outcome = FakeSecureStore::Outcome;

namespace {

// The expected log entries spell this key out, so changing it means changing those strings too.
const QString kToken = u"ulvo.token"_s;

// Gives a plain string the same type that reads return, which also lets it share a conditional
// expression with std::nullopt.
std::optional<QString> some(const QString& s)
{
    return s;
}

} // namespace

// QtTest runs the private slots as tests; a slot named with a _data suffix supplies the rows for
// the test of the same name.
class TestSecureStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without the queue the fake really finishes jobs out of order (what the queue is for).
    void fakeFinishesOutOfOrderUnqueued()
    {
        FakeSecureStore store;
        // Plans are used up in the order jobs start: the write gets 60 ms and the remove 1 ms.
        store.planNext(60ms);
        store.planNext(1ms);
        auto slow = store.write(kToken, u"old"_s);
        auto fast = store.remove(kToken);
        QVERIFY(await(std::move(fast)));
        QVERIFY(await(std::move(slow)));
        QCOMPARE(store.log(), (QStringList{u"remove ulvo.token"_s, u"write ulvo.token=old"_s}));
        // The remove finished first and the late write then put "old" back, so a token asked to be
        // removed is still there.
        QCOMPARE(store.value(kToken), some(u"old"_s));
    }

    void ordering_data()
    {
        QTest::addColumn<bool>("removeFirst");
        QTest::addColumn<bool>("posted"); // fire-and-forget instead of awaited
        QTest::addColumn<int>("firstDelay");
        QTest::addColumn<int>("secondDelay");

        // With 60 ms then 1 ms, starting both jobs at once would log the second one first, so
        // these rows pass only if the second waits. Posted rows need a slow first job, because the
        // test checks that the queue is still busy right after asking.
        QTest::addRow("write then remove, slow first") << false << false << 60 << 1;
        QTest::addRow("remove then write, slow first") << true << false << 60 << 1;
        QTest::addRow("write then remove, posted") << false << true << 60 << 1;
        QTest::addRow("remove then write, posted") << true << true << 60 << 1;
        QTest::addRow("write then remove, instant store") << false << false << 0 << 0;
        QTest::addRow("remove then write, instant store") << true << false << 0 << 0;
    }

    void ordering()
    {
        QFETCH(bool, removeFirst);
        QFETCH(bool, posted);
        QFETCH(int, firstDelay);
        QFETCH(int, secondDelay);

        FakeSecureStore store;
        // Both orders must end in something other than "seeded": "new" or no value. A job that had
        // no effect would therefore show.
        store.seed(kToken, u"seeded"_s);
        store.planNext(std::chrono::milliseconds(firstDelay));
        store.planNext(std::chrono::milliseconds(secondDelay));
        SecureStoreQueue queue(store);

        std::optional<QCoro::Task<bool>> first;
        std::optional<QCoro::Task<bool>> second;
        // Posted jobs leave the task empty, so the tasks may be dereferenced only when posted is
        // false.
        auto ask = [&](bool remove, std::optional<QCoro::Task<bool>>& task) {
            if (remove && posted)
                queue.postRemove(kToken);
            else if (remove)
                task = queue.remove(kToken);
            else if (posted)
                queue.postWrite(kToken, u"new"_s);
            else
                task = queue.write(kToken, u"new"_s);
        };
        ask(removeFirst, first);
        ask(!removeFirst, second);

        if (posted) {
            QVERIFY(!queue.idle());
            // Posted jobs give nothing to await, so this runs the event loop until the queue
            // drains, for at most 10 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(queue.idle(), 10000);
        } else {
            // Awaiting the later job first still finds the earlier one done before it.
            QVERIFY(await(std::move(*second)));
            QCOMPARE(store.log().size(), 2);
            QVERIFY(await(std::move(*first)));
        }
        const QStringList expected = removeFirst
                                         ? QStringList{u"remove ulvo.token"_s, u"write ulvo.token=new"_s}
                                         : QStringList{u"write ulvo.token=new"_s, u"remove ulvo.token"_s};
        QCOMPARE(store.log(), expected);
        QCOMPARE(store.value(kToken), removeFirst ? some(u"new"_s) : std::nullopt);
        QVERIFY(queue.idle());
    }

    // One job at a time: the store never has two running, whatever their delays.
    void oneJobAtATime()
    {
        FakeSecureStore store;
        SecureStoreQueue queue(store);
        int mostRunning = 0;
        std::vector<QCoro::Task<bool>> tasks;
        for (int i = 0; i < 8; ++i) {
            // Delays fall from 28 ms for the first write to 0 for the last, so jobs running side
            // by side would tend to finish in reverse.
            store.planNext(std::chrono::milliseconds((7 - i) * 4));
            tasks.push_back(queue.write(u"k%1"_s.arg(i), QString::number(i)));
            mostRunning = std::max(mostRunning, store.running());
        }
        // Asked for last, so it must see the value that the final write stores under k7.
        auto readBack = queue.read(u"k7"_s);
        for (auto& task : tasks) {
            QVERIFY(await(std::move(task)));
            mostRunning = std::max(mostRunning, store.running());
        }
        QCOMPARE(await(std::move(readBack)), some(u"7"_s));
        // Exactly 1 is required: more would mean overlapping jobs, while 0 would mean no sample
        // ever caught a job running.
        QCOMPARE(mostRunning, 1);
        QStringList expected;
        for (int i = 0; i < 8; ++i)
            expected.append(u"write k%1=%1"_s.arg(i));
        expected.append(u"read k7"_s);
        QCOMPARE(store.log(), expected);
    }

    void readResults_data()
    {
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("expected"); // null: nullopt

        QTest::addRow("present") << true << int(Outcome::Ok) << u"tok"_s;
        QTest::addRow("absent") << false << int(Outcome::Ok) << QString();
        // The token is seeded here and in the throwing row, so an empty result can come only from
        // the failure and not from a missing value.
        QTest::addRow("failed read counts as absent") << true << int(Outcome::Fail) << QString();
        QTest::addRow("throwing read counts as absent") << true << int(Outcome::Throw) << QString();
    }

    void readResults()
    {
        QFETCH(bool, seeded);
        QFETCH(int, outcome);
        QFETCH(QString, expected);

        FakeSecureStore store;
        if (seeded)
            store.seed(kToken, u"tok"_s);
        store.setDelay(2ms);
        store.setFailReads(Outcome(outcome) == Outcome::Fail);
        store.setThrowing(Outcome(outcome) == Outcome::Throw);
        SecureStoreQueue queue(store);
        QCOMPARE(await(queue.read(kToken)), expected.isNull() ? std::nullopt : some(expected));
    }

    // Failed jobs, awaited or posted, report false and do not hold up the jobs after them.
    void failuresDoNotBlockLaterJobs_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("posted");

        QTest::addRow("failing, awaited") << int(Outcome::Fail) << false;
        QTest::addRow("failing, posted") << int(Outcome::Fail) << true;
        QTest::addRow("throwing, awaited") << int(Outcome::Throw) << false;
        QTest::addRow("throwing, posted") << int(Outcome::Throw) << true;
    }

    void failuresDoNotBlockLaterJobs()
    {
        QFETCH(int, outcome);
        QFETCH(bool, posted);

        FakeSecureStore store;
        store.setDelay(5ms);
        store.seed(kToken, u"kept"_s);
        // The two planned outcomes go to the write and the remove. The read and the last write
        // have no plan and use the default delay and succeed.
        store.planNext(5ms, Outcome(outcome));
        store.planNext(5ms, Outcome(outcome));
        SecureStoreQueue queue(store);

        std::optional<QCoro::Task<bool>> failedWrite;
        std::optional<QCoro::Task<bool>> failedRemove;
        if (posted) {
            queue.postWrite(kToken, u"lost"_s);
            queue.postRemove(kToken);
        } else {
            failedWrite = queue.write(kToken, u"lost"_s);
            failedRemove = queue.remove(kToken);
        }
        // Both later jobs are asked for before any failure is awaited, so they are already in line
        // when the earlier ones fail.
        auto read = queue.read(kToken);
        auto write = queue.write(u"other"_s, u"v"_s);

        if (!posted) {
            QCOMPARE(await(std::move(*failedWrite)), false);
            QCOMPARE(await(std::move(*failedRemove)), false);
        }
        // Neither the failed write nor the failed remove may touch the seeded value.
        QCOMPARE(await(std::move(read)), some(u"kept"_s));
        QVERIFY(await(std::move(write)));
        const QString suffix = Outcome(outcome) == Outcome::Fail ? u" failed"_s : u" threw"_s;
        QCOMPARE(store.log(), (QStringList{u"write ulvo.token=lost"_s + suffix, u"remove ulvo.token"_s + suffix,
                                           u"read ulvo.token"_s, u"write other=v"_s}));
        QVERIFY(queue.idle());
    }

    // Tasks dropped without being awaited still run, in order.
    void droppedTasksStillRun()
    {
        FakeSecureStore store;
        store.setDelay(5ms);
        SecureStoreQueue queue(store);
        // The returned task is destroyed at the end of the statement, which must not cancel the
        // job.
        queue.write(kToken, u"a"_s);
        queue.remove(kToken);
        queue.write(kToken, u"b"_s);
        queue.read(kToken);
        QVERIFY(!queue.idle());
        QTRY_VERIFY_WITH_TIMEOUT(queue.idle(), 10000);
        QCOMPARE(store.log(), (QStringList{u"write ulvo.token=a"_s, u"remove ulvo.token"_s, u"write ulvo.token=b"_s,
                                           u"read ulvo.token"_s}));
        QCOMPARE(store.value(kToken), some(u"b"_s));
    }

    // Awaiters may ask for more jobs as they resume; those join the end of the line.
    void jobsAskedForByAwaiters()
    {
        FakeSecureStore store;
        // The delay suspends the chain at its first write, which leaves time to post the side job.
        // When the chain resumes, its second write lines up behind "side", giving the order 1,
        // side, 2, read.
        store.planNext(3ms); // the rest finish at once, inside the queue's run
        SecureStoreQueue queue(store);
        auto chain = [](SecureStoreQueue& q) -> QCoro::Task<bool> {
            const bool wrote = co_await q.write(kToken, u"1"_s);
            const bool wroteAgain = co_await q.write(kToken, u"2"_s);
            const auto value = co_await q.read(kToken);
            co_return wrote && wroteAgain && value == u"2"_s;
        };
        auto running = chain(queue);
        queue.postWrite(u"side"_s, u"x"_s); // asked for while the chain waits
        QVERIFY(await(std::move(running)));
        QCOMPARE(store.log(), (QStringList{u"write ulvo.token=1"_s, u"write side=x"_s, u"write ulvo.token=2"_s,
                                           u"read ulvo.token"_s}));
        QVERIFY(queue.idle());
    }

    // A long line of jobs that finish at once runs in a loop, not one nested call per job.
    void manyInstantJobs()
    {
        FakeSecureStore store;
        // The slow head holds the line while 20000 writes and a read pile up behind it. They then
        // all become runnable in one go, where a nested call per job would risk exhausting the
        // stack.
        store.planNext(3ms);
        SecureStoreQueue queue(store);
        auto head = queue.write(u"head"_s, u"h"_s);
        for (int i = 0; i < 20000; ++i)
            queue.postWrite(kToken, QString::number(i));
        auto last = queue.read(kToken);
        QVERIFY(await(std::move(head)));
        QCOMPARE(await(std::move(last)), some(u"19999"_s));
        // One head write, 20000 posted writes and one read make 20002 entries.
        QCOMPARE(store.log().size(), 20002);
    }

    void destroyedWithJobsPending()
    {
        FakeSecureStore store;
        store.setDelay(20ms);
        // The tasks are declared outside the block so that they outlive the queue and can still be
        // awaited after its destruction.
        std::optional<QCoro::Task<bool>> running;
        std::optional<QCoro::Task<bool>> waiting;
        std::optional<QCoro::Task<std::optional<QString>>> waitingRead;
        {
            SecureStoreQueue queue(store);
            // Only this write starts before the block ends, as its 20 ms delay keeps the others
            // waiting.
            running = queue.write(kToken, u"started"_s);
            waiting = queue.remove(kToken);
            waitingRead = queue.read(kToken);
            queue.postWrite(kToken, u"posted"_s);
            queue.write(kToken, u"dropped task"_s);
            QVERIFY(!queue.idle());
        }
        // Jobs not started are dropped and fail; the started one finishes against the store.
        QCOMPARE(await(std::move(*waiting)), false);
        // A dropped read reports no value, the same answer as for an absent key.
        QCOMPARE(await(std::move(*waitingRead)), std::optional<QString>());
        QVERIFY(await(std::move(*running)));
        // Waits three times the store's delay, so a dropped job that ran anyway would have time to
        // reach the log.
        QTest::qWait(60);
        QCOMPARE(store.log(), QStringList{u"write ulvo.token=started"_s});
        QCOMPARE(store.value(kToken), some(u"started"_s));
        QCOMPARE(store.running(), 0);
    }

    void destroyedByAnAwaiter()
    {
        FakeSecureStore store;
        store.setDelay(3ms);
        auto queue = std::make_unique<SecureStoreQueue>(store);
        // Takes the pointer by reference so that the reset destroys the test's own queue, which is
        // checked below.
        auto owner = [](std::unique_ptr<SecureStoreQueue>& q) -> QCoro::Task<bool> {
            const bool wrote = co_await q->write(kToken, u"v"_s);
            q.reset(); // the queue goes away while it is resuming this awaiter
            co_return wrote;
        };
        auto running = owner(queue);
        // Must be asked for before the event loop runs, since the queue is gone once the first
        // write's awaiter resumes.
        auto dropped = queue->remove(kToken);
        QVERIFY(await(std::move(running)));
        QVERIFY(!queue);
        // The waiting remove must complete with false rather than leave its awaiter hanging.
        QCOMPARE(await(std::move(dropped)), false);
        QTest::qWait(20);
        QCOMPARE(store.log(), QStringList{u"write ulvo.token=v"_s});
    }
};

// Creates a QCoreApplication, giving the tests an event loop without needing a display. The moc
// output is included afterwards because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSecureStore)
#include "test_secure_store.moc"
