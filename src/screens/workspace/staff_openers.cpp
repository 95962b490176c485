/*
 * Opens the staff pages of the workspace. Two openers push a real page through pushPage, which
 * ties it to store changes and fills it; the others ignore their store and push a placeholder with
 * a Russian and an English title. addStaffScreens instead hands the shell a factory, so that team
 * page is built when the factory is called.
 */
#include "screens/workspace/staff_openers.h"

#include "core/app_store.h"
#include "kit/layout/ds_compose.h"
#include "kit/overlays/navigator.h"
#include "screens/common/placeholder_opener.h"
#include "screens/workspace/team_screen.h"
#include "screens/workspace/worker_photos_screen.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

using namespace Qt::StringLiterals;

namespace {

// What each page shows follows these announcements.
constexpr Changes teamChanges = Change::staff | Change::rights | Change::catalogue | Change::session;

// Takes over the page: it is deleted here when the context has no navigator, and is otherwise
// pushed to the navigator. Page needs a refresh() method.
template <typename Page>
void pushPage(QWidget* context, AppStore& store, Page* page, Changes changes)
{
    Navigator* nav = Navigator::of(context);
    if (!nav) {
        delete page;
        return;
    }
    ui::refreshOn(context, store, page, changes, &Page::refresh);
    nav->push(page);
    // The first fill is asked for here and does not wait for a store change.
    page->refresh();
}

} // namespace

void pushTeamScreen(QWidget* context, AppStore& store)
{
    pushPage(context, store, new TeamScreen(store), teamChanges);
}

void pushSalonServicesScreen(QWidget* context, AppStore& store)
{
    (void)store;
    pushPlaceholder(context, u"SalonServicesScreen"_s, u"Услуги и цены"_s, u"Services and prices"_s);
}

void pushWorkingHoursScreen(QWidget* context, AppStore& store)
{
    (void)store;
    pushPlaceholder(context, u"WorkingHoursScreen"_s, u"Рабочие часы"_s, u"Working hours"_s);
}

void pushPayrollScreen(QWidget* context, AppStore& store)
{
    (void)store;
    pushPlaceholder(context, u"PayrollScreen"_s, u"Расчёт зарплаты"_s, u"Payroll"_s);
}

void pushWorkerPhotosScreen(QWidget* context, AppStore& store, QString workerId)
{
    // A narrower set than teamChanges: rights and catalogue changes are not asked for.
    pushPage(context, store, new WorkerPhotosScreen(store, std::move(workerId)), Change::session | Change::staff);
}

void pushOrganizationTeamScreen(QWidget* context, AppStore& store, QString organizationId)
{
    (void)store;
    (void)organizationId;
    pushPlaceholder(context, u"OrganizationTeamScreen"_s, u"Роли и доступ"_s, u"Roles and access"_s);
}

void addStaffScreens(ShellScreens& screens)
{
    screens.team = [](UlvoApp& app) -> QWidget* {
        auto* w = new TeamScreen(app.store());
        w->appBar()->setShowsBack(false);
        ui::refreshOn(app, w, teamChanges, &TeamScreen::refresh);
        return w;
    };
}
