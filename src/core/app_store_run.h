#pragma once

// A shared run of a single-flight operation: every caller awaits the same completion.

#include "core/app_store.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <qcoro/qcorofuture.h>

struct AppStore::Run {
    Run() { promise.start(); }
    void finish() { promise.finish(); }
    QFuture<void> done() { return promise.future(); }

    QPromise<void> promise;
};
