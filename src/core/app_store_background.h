#pragma once

#include "core/app_store.h"

#include <QtCore/QMutex>
#include <QtCore/QThreadPool>

#include <atomic>

struct AppStore::Background {
    // What the jobs share with the store; jobs never hold the pool itself.
    struct Cache {
        // Held while the cache is written and while a session change removes it, so a write of
        // the previous session can never land after the removal.
        QMutex lock;
        quint64 epoch = 0; // guarded by lock
        std::function<std::unique_ptr<Prefs>()> openPrefs;
    };

    Background() : cache(std::make_shared<Cache>()) { pool.setMaxThreadCount(1); }
    ~Background() { pool.waitForDone(); }

    std::shared_ptr<Cache> cache;
    QThreadPool pool;
};
