/*
 * Puts a gate object between a source of change announcements and a page's render function. An
 * announcement that matches the page's flags goes straight to the render when the page is visible;
 * otherwise it leaves a mark that the next show event picks up. The overloads differ only in whose
 * signal feeds the gate.
 */
#include "ui/refresh_on.h"

#include "core/app_store.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <atomic>

namespace ui {

namespace {

// One count for all gates, raised just before each render function is called.
std::atomic<quint64> renders{0};

// Lives as a child of the page, so the connection and the filter go with it.
class RefreshGate final : public QObject {
public:
    RefreshGate(QWidget* page, Changes flags, std::function<void()> render)
        : QObject(page), m_page(page), m_flags(flags | Change::settings), m_render(std::move(render))
    {
        page->installEventFilter(this);
    }

    void announced(Changes what)
    {
        if (!(what & m_flags))
            return;
        if (m_page->isVisible())
            run();
        else
            m_dirty = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Announcements missed while hidden share one mark, so three of them still cost one
        // render.
        if (watched == m_page && e->type() == QEvent::Show && m_dirty)
            run();
        // The event is only observed; the page still gets it.
        return false;
    }

private:
    void run()
    {
        // Cleared before the render, so that a mark set while it runs is kept for the next show.
        m_dirty = false;
        ++renders;
        m_render();
    }

    QWidget* m_page;
    Changes m_flags;
    std::function<void()> m_render;
    bool m_dirty = false;
};

} // namespace

void refreshOn(UlvoApp& app, QWidget* page, Changes flags, std::function<void()> render)
{
    auto* gate = new RefreshGate(page, flags, std::move(render));
    QObject::connect(&app, &UlvoApp::uiRefresh, gate, &RefreshGate::announced);
}

void refreshOn(AppStore& store, QWidget* page, Changes flags, std::function<void()> render)
{
    auto* gate = new RefreshGate(page, flags, std::move(render));
    QObject::connect(&store, &AppStore::changed, gate, &RefreshGate::announced);
}

void refreshOn(const QWidget* context, AppStore& store, QWidget* page, Changes flags, std::function<void()> render)
{
    if (UlvoApp* app = UlvoApp::of(context))
        refreshOn(*app, page, flags, std::move(render));
    else
        refreshOn(store, page, flags, std::move(render));
}

quint64 refreshRenders()
{
    return renders.load();
}

} // namespace ui
