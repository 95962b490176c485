/*
 * Opens the staff pages in two ways and ties each page to the store changes that call its
 * refresh(). The push functions put a new page on the navigator found from the given context,
 * while addStaffScreens() gives the shell factories for the team, services and payroll pages.
 */
#include "screens/staff/staff_openers.h"

#include "core/app_store.h"
#include "kit/layout/ds_compose.h"
#include "kit/overlays/navigator.h"
#include "screens/staff/organization_team_screen.h"
#include "screens/staff/payroll_screen.h"
#include "screens/staff/salon_services_screen.h"
#include "screens/staff/staff_pages.h"
#include "screens/staff/team_screen.h"
#include "screens/staff/worker_photos_screen.h"
#include "screens/staff/working_hours_screen.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

using namespace Qt::StringLiterals;

namespace {

// What each page shows follows these announcements.
using staff::servicesChanges;
using staff::teamChanges;
constexpr Changes payrollChanges = Change::bookings | Change::staff | Change::payroll | Change::rights | Change::session;

// Takes over a page made without a parent: it goes to the navigator, or is deleted when the
// context has none, since nothing else would free it. Page needs a refresh() that can be called
// without arguments.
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
    // The services page has already refreshed in its constructor, so unless something changed
    // since, its memos skip the rebuild here.
    page->refresh();
}

} // namespace

void pushTeamScreen(QWidget* context, AppStore& store)
{
    pushPage(context, store, new TeamScreen(store), teamChanges);
}

void pushSalonServicesScreen(QWidget* context, AppStore& store)
{
    pushPage(context, store, new SalonServicesScreen(store), servicesChanges);
}

void pushWorkingHoursScreen(QWidget* context, AppStore& store)
{
    // Its week is copied once; the store's changes only bring the rights and the language.
    pushPage(context, store, new WorkingHoursScreen(store), Change::rights | Change::session);
}

void pushPayrollScreen(QWidget* context, AppStore& store)
{
    pushPage(context, store, new PayrollScreen(store), payrollChanges);
}

void pushWorkerPhotosScreen(QWidget* context, AppStore& store, QString workerId)
{
    pushPage(context, store, new WorkerPhotosScreen(store, std::move(workerId)), Change::session | Change::staff);
}

void pushOrganizationTeamScreen(QWidget* context, AppStore& store, QString organizationId)
{
    // Its members are its own load; the store's changes bring the branches and the language.
    pushPage(context, store, new OrganizationTeamScreen(store, std::move(organizationId)),
             Change::rights | Change::catalogue | Change::session);
}

void addStaffScreens(ShellScreens& screens)
{
    // Stored as a factory, so the page is made when the shell calls it. It isn't pushed on a
    // navigator here, and its back button is hidden.
    screens.team = [](UlvoApp& app) -> QWidget* {
        auto* w = new TeamScreen(app.store());
        w->appBar()->setShowsBack(false);
        ui::refreshOn(app, w, teamChanges, &TeamScreen::refresh);
        return w;
    };
    screens.services = [](UlvoApp& app) -> QWidget* {
        auto* w = new SalonServicesScreen(app.store());
        w->appBar()->setShowsBack(false);
        // No refresh() call follows as in pushPage(): the constructor of the services page has
        // already filled it.
        ui::refreshOn(app, w, servicesChanges, &SalonServicesScreen::refresh);
        return w;
    };
    screens.payroll = [](UlvoApp& app) -> QWidget* {
        auto* w = new PayrollScreen(app.store());
        w->appBar()->setShowsBack(false);
        ui::refreshOn(app, w, payrollChanges, &PayrollScreen::refresh);
        return w;
    };
}
