#pragma once

#include "core/app_store.h"
#include "core/json_view.h"
#include "core/prefs.h"

#include <QtCore/QMutex>
#include <QtCore/QThreadPool>

#include <atomic>

struct AppStore::Background {
    // What the jobs share with the store; jobs never hold the pool itself.
    struct Cache {
        // The session a write belongs to. A session change removes the cache with a job on the same
        // worker, after any write under way, so a write of the previous session can never land
        // after the removal; the event loop never waits for either.
        std::atomic<quint64> epoch{0};
        // Removals queued and not yet done: until then the stored cache is not read.
        std::atomic<int> removals{0};
        // Cache writes queued or under way, until their job ends by whatever path.
        std::atomic<int> writes{0};
        std::function<std::unique_ptr<Prefs>()> openPrefs;

        // The store is going: jobs not started do nothing, and the cache write in progress is cut
        // short (the cache may be lost; the queues are written on the event loop).
        QMutex writerLock;
        bool closing = false;         // guarded by writerLock
        SqlitePrefs* writer = nullptr; // the cache write in progress; guarded by writerLock
        std::atomic<bool> closed{false}; // closing, readable without the lock
        // The digest of the state the cache holds, once written (0: unknown).
        std::atomic<quint64> writtenPrint{0};
        // The state read's node storage, kept across passes; used on the worker thread only.
        StateNodes nodes;
    };

    Background() : cache(std::make_shared<Cache>()) { pool.setMaxThreadCount(1); }
    ~Background()
    {
        {
            QMutexLocker lock(&cache->writerLock);
            cache->closing = true;
            cache->closed = true;
            if (cache->writer)
                cache->writer->interrupt();
        }
        pool.waitForDone();
    }

    std::shared_ptr<Cache> cache;
    QThreadPool pool;
};
