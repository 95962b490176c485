/*
 * Hands out decoded pictures from a cache with a byte budget and decodes the absent ones on pool
 * threads. Requests for the same name and target share one job: request() files it, start() queues
 * the decode, landed() stores the result back on the event loop and deliver() calls the waiters.
 * The cache, the job table and the counters have no lock, so they must be used on the event loop's
 * thread; worker threads reach back through the mailbox and a job's atomic flag.
 */
#include "kit/pictures/picture_cache.h"

#include <QtCore/QCache>
#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

// The target is part of the key, so one picture at two sizes takes two entries. Encoded bytes use
// an empty target and the flag, which keeps them apart from pictures of the same name.
struct CacheKey {
    QString name;
    PictureTarget target;
    bool bytes = false; // the encoded bytes rather than a picture

    friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

size_t qHash(const CacheKey& k, size_t seed = 0) noexcept { return qHashMulti(seed, k.name, k.target, k.bytes); }

struct Entry {
    Picture picture;
    QByteArray bytes;
};

// Bytes held by the pixels: 200 × 100 at depth 32 costs 80000. Widening the first factor keeps the
// product from overflowing an int.
qint64 costOf(const QPixmap& pixmap) { return qint64(pixmap.width()) * pixmap.height() * qMax(1, pixmap.depth()) / 8; }

// Where picture threads post their results. The engine withdraws it when it goes, so a result
// that lands later is dropped instead of reaching a deleted object.
struct Mailbox {
    QMutex lock;
    QObject* receiver = nullptr; // guarded by lock

    template <typename F>
    void post(F&& f)
    {
        // Held while posting as well as while testing, because ~PictureWork() takes the same lock:
        // the receiver cannot go away between the two.
        const QMutexLocker locker(&lock);
        if (receiver)
            QMetaObject::invokeMethod(receiver, std::forward<F>(f), Qt::QueuedConnection);
    }
};

} // namespace

struct PictureRequest::Job {
    struct Waiter {
        quint64 id;
        Pictures::Done done;
    };

    CacheKey key;
    quint64 serial = 0;
    // Called on a pool thread, so it must not depend on the event loop's thread.
    Pictures::BytesFn bytes;
    QList<Waiter> waiters;
    // Set when every waiter has gone; a decode not yet begun is then skipped.
    std::shared_ptr<std::atomic<bool>> unwanted = std::make_shared<std::atomic<bool>>(false);

    bool hasWaiter(quint64 id) const
    {
        return std::any_of(waiters.begin(), waiters.end(), [id](const Waiter& w) { return w.id == id; });
    }
    // Leaves the job in the table even when the last waiter goes; landed() removes it. A decode
    // already running finishes and its picture is still cached.
    void drop(quint64 id)
    {
        waiters.removeIf([id](const Waiter& w) { return w.id == id; });
        if (waiters.isEmpty())
            unwanted->store(true);
    }
};

// The cache and the decodes under way; lives on the event loop's thread for the application's life.
struct PictureWork : QObject {
    using Job = PictureRequest::Job;

    static PictureWork& instance()
    {
        // Becomes null when the application deletes the object, so a later call makes a new one
        // and does not use a dangling pointer.
        static QPointer<PictureWork> work;
        if (!work) {
            work = new PictureWork;
            if (auto* app = QCoreApplication::instance())
                work->setParent(app);
        }
        return *work;
    }

    PictureWork() : mailbox(std::make_shared<Mailbox>()) { mailbox->receiver = this; }
    ~PictureWork() override
    {
        const QMutexLocker locker(&mailbox->lock);
        mailbox->receiver = nullptr;
    }

    PictureRequest request(const QString& name, Pictures::BytesFn bytes, const PictureTarget& target,
                           Pictures::Done done)
    {
        const CacheKey key{name, target, false};
        const quint64 waiter = ++nextWaiter;
        if (const Entry* e = cache.object(key)) {
            // Answered on the next turn, never inside the call.
            auto job = std::make_shared<Job>();
            job->key = key;
            job->waiters.append({waiter, std::move(done)});
            // Copied because the cache owns the entry and may evict it before the timer fires.
            const Picture picture = e->picture;
            ++answering;
            QTimer::singleShot(0, this, [this, job, picture] {
                --answering;
                deliver(job, picture);
            });
            return {job, waiter};
        }
        std::shared_ptr<Job>& job = jobs[key];
        if (job) {
            // Joins the decode under way and drops its own bytes function, so a name must stand
            // for the same encoded data in every request.
            job->waiters.append({waiter, std::move(done)});
            // If the worker has already seen the flag and skipped, landed() finds this waiter and
            // starts the job again.
            job->unwanted->store(false);
            return {job, waiter};
        }
        job = std::make_shared<Job>();
        job->key = key;
        job->serial = ++nextSerial;
        job->bytes = std::move(bytes);
        job->waiters.append({waiter, std::move(done)});
        start(job);
        return {job, waiter};
    }

    void start(const std::shared_ptr<Job>& job)
    {
        // The newest request first: in a list that scrolls, what is on screen now.
        if (nextPriority >= INT_MAX - 1)
            nextPriority = 0;
        // The closure takes copies of what it needs and leaves the job alone, since its waiters
        // change on the event loop meanwhile. Empty bytes or a failed decode still post a result,
        // so waiters get an empty picture.
        DataImage::threads()->start(
            [box = mailbox, unwanted = job->unwanted, bytes = job->bytes, key = job->key, serial = job->serial] {
                if (unwanted->load()) {
                    box->post([key, serial] { instance().landed(key, serial, {}, {}, true); });
                    return;
                }
                QSize own;
                const QByteArray encoded = bytes ? bytes() : QByteArray();
                QImage image = encoded.isEmpty() ? QImage() : DataImage::decode(encoded, key.target, &own);
                // In the format a pixmap takes as it is, so that the event loop does not convert it.
                const QImage::Format format =
                    image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
                if (!image.isNull() && image.format() != format)
                    image.convertTo(format);
                box->post([key, serial, image = std::move(image), own]() mutable {
                    instance().landed(key, serial, std::move(image), own, false);
                });
            },
            ++nextPriority);
    }

    void landed(const CacheKey& key, quint64 serial, QImage image, QSize own, bool skipped)
    {
        const auto it = jobs.constFind(key);
        if (it == jobs.constEnd() || (*it)->serial != serial)
            return;
        const std::shared_ptr<Job> job = *it;
        if (skipped) {
            if (job->waiters.isEmpty())
                jobs.remove(key);
            else
                start(job); // wanted again after it was skipped
            return;
        }
        // Removed before the callbacks run, so one that asks for the same picture again gets the
        // cached entry or a new job and does not join this finished one.
        jobs.remove(key);
        Picture picture;
        if (!image.isNull()) {
            picture.pixmap = QPixmap::fromImage(std::move(image));
            picture.ownSize = own;
            // QCache takes ownership and deletes the entry at once if it costs more than the whole
            // budget, so the local copy is what gets delivered. Failures are not stored, and the
            // next request decodes again.
            cache.insert(key, new Entry{picture, {}}, costOf(picture.pixmap));
        }
        deliver(job, picture);
    }

    // Each waiter is taken out before its callback runs, so a callback may drop any request.
    static void deliver(const std::shared_ptr<Job>& job, const Picture& picture)
    {
        while (!job->waiters.isEmpty()) {
            const Job::Waiter waiter = job->waiters.takeFirst();
            if (waiter.done)
                waiter.done(picture);
        }
    }

    std::shared_ptr<Mailbox> mailbox;
    QCache<CacheKey, Entry> cache{Pictures::defaultBudget};
    QHash<CacheKey, std::shared_ptr<Job>> jobs;
    quint64 nextWaiter = 0;
    quint64 nextSerial = 0;
    int nextPriority = 0;
    int answering = 0;
};

// Waiter numbers start at 1, so the 0 left in the moved-from request matches nobody.
PictureRequest::PictureRequest(PictureRequest&& other) noexcept
    : m_job(std::move(other.m_job)), m_waiter(std::exchange(other.m_waiter, 0))
{
    other.m_job.reset();
}

PictureRequest& PictureRequest::operator=(PictureRequest&& other) noexcept
{
    if (this != &other) {
        reset();
        m_job = std::move(other.m_job);
        other.m_job.reset();
        m_waiter = std::exchange(other.m_waiter, 0);
    }
    return *this;
}

bool PictureRequest::isPending() const
{
    const std::shared_ptr<Job> job = m_job.lock();
    return job && job->hasWaiter(m_waiter);
}

// Gives the request up without calling its callback. Other waiters on the same job are still
// answered.
void PictureRequest::reset()
{
    if (const std::shared_ptr<Job> job = m_job.lock())
        job->drop(m_waiter);
    m_job.reset();
    m_waiter = 0;
}

namespace Pictures {

PictureRequest decode(const QString& key, QByteArray bytes, const PictureTarget& target, Done done)
{
    return decodeWith(key, [bytes = std::move(bytes)] { return bytes; }, target, std::move(done));
}

PictureRequest decodeWith(const QString& key, BytesFn bytes, const PictureTarget& target, Done done)
{
    return PictureWork::instance().request(key, std::move(bytes), target, std::move(done));
}

Picture find(const QString& key, const PictureTarget& target)
{
    const Entry* e = PictureWork::instance().cache.object(CacheKey{key, target, false});
    return e ? e->picture : Picture{};
}

// Counts against the same budget as the pictures and may evict some of them. Empty bytes are not
// stored, as keptBytes() returns empty for an absent key anyway.
void keepBytes(const QString& key, const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        PictureWork::instance().cache.insert(CacheKey{key, {}, true}, new Entry{{}, bytes}, bytes.size());
}

QByteArray keptBytes(const QString& key)
{
    const Entry* e = PictureWork::instance().cache.object(CacheKey{key, {}, true});
    return e ? e->bytes : QByteArray();
}

void forget(const QString& key)
{
    // Works on a copy of the keys, because removing entries changes the cache. Each size and the
    // kept bytes under this name go.
    auto& cache = PictureWork::instance().cache;
    const QList<CacheKey> keys = cache.keys();
    for (const CacheKey& k : keys)
        if (k.name == key)
            cache.remove(k);
}

void setBudget(qint64 bytes) { PictureWork::instance().cache.setMaxCost(qMax<qint64>(0, bytes)); }
qint64 budget() { return PictureWork::instance().cache.maxCost(); }
qint64 usedBytes() { return PictureWork::instance().cache.totalCost(); }
int count() { return int(PictureWork::instance().cache.size()); }
void clear() { PictureWork::instance().cache.clear(); }

// Cached answers waiting for their timer are in no job, so they are counted separately. A job
// whose waiters have all gone still counts until its worker reports.
bool isIdle()
{
    const PictureWork& work = PictureWork::instance();
    return work.jobs.isEmpty() && work.answering == 0;
}

} // namespace Pictures
