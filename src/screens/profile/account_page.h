#pragma once

// What the account screens share: the push of a new screen of the store, rendered on the store
// changes it shows, and the load that runs once after a screen's first frame.

#include "core/call_error.h"
#include "core/changes.h"
#include "kit/overlays/navigator.h"
#include "ui/refresh_on.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppStore;
class DSAppBar;
class DSInlineError;
class DSList;
class DSPage;

// One change an account screen sends: nothing when accepted, else how it failed.
using AccountAction = std::function<QCoro::Task<std::optional<CallError>>()>;
// Awaits the action; a failure it throws counts as no answer.
QCoro::Task<std::optional<CallError>> attemptAction(AccountAction action);

// An account page's frame: the app bar over a page whose first block is the inline error
// (object name "error", hidden until the page shows one), then the skeleton shown while it loads
// (when given). `load` runs once after the first frame.
struct AccountFrame {
    DSAppBar* bar;
    DSPage* page;
    DSInlineError* error;
};
AccountFrame accountFrame(QWidget* screen, QWidget* skeleton, std::function<void()> load);

// The screen as an app bar over a virtualised list on the screen's background.
DSList* listWithBar(QWidget* screen, DSAppBar** bar);

// Pushes a new Screen(store) on the context's navigator; it renders on `flags` (and always on a
// change of language or theme). Returns the page (nullptr without a navigator).
template <typename Screen>
Screen* pushAccountPage(QWidget* context, AppStore& store, Changes flags)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto* page = new Screen(store);
    ui::refreshOn(context, store, page, flags, &Screen::refresh);
    nav->push(page);
    return page;
}

// Calls `run` once, on the turn after the widget is first shown.
inline void afterFirstFrame(QWidget* widget, std::function<void()> run)
{
    class Watch final : public QObject {
    public:
        Watch(QWidget* w, std::function<void()> run) : QObject(w), m_run(std::move(run)) { w->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() == QEvent::Show) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, parent(), m_run);
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> m_run;
    };
    new Watch(widget, std::move(run));
}
