#include "ui/launch.h"

#include "core/api.h"

#include <QtCore/QDebug>

#include <exception>

namespace ui {

namespace {

QCoro::Task<> runReported(const char* what, QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportCaught(what);
    }
}

} // namespace

void launch(const char* what, QCoro::Task<> task)
{
    runReported(what, std::move(task));
}

void reportCaught(const char* what)
{
    // The kind and status only: a message may quote what was sent.
    try {
        throw;
    } catch (const ApiError& e) {
        qWarning("%s: refused (%d)", what, e.status);
    } catch (const ApiFailure& e) {
        qWarning("%s: %s", what, e.what());
    } catch (...) {
        qWarning("%s: failed", what);
    }
}

} // namespace ui
