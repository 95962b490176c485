/*
 * Gives the shell three factories, so nothing is built until one is called; each call makes a new
 * parentless widget over the app's store, ties its refresh() to chosen kinds of change and hands
 * it to the caller to own.
 */
#include "screens/profile/profile_screens.h"

#include "screens/profile/profile_screen.h"
#include "screens/profile/work_account_screen.h"
#include "screens/profile/work_section.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

void addProfileScreens(ShellScreens& screens)
{
    screens.profile = [](UlvoApp& app) -> QWidget* {
        auto* w = new ProfileScreen(app.store());
        // The rows' counts read the places and services, the staff and the notices.
        ui::refreshOn(app, w, Change::session | Change::rights | Change::catalogue | Change::staff | Change::notices,
                      &ProfileScreen::refresh);
        return w;
    };
    screens.workSection = [](UlvoApp& app) -> QWidget* {
        auto* w = new WorkSection(app.store());
        // Narrower than the profile tab's set: if the card comes to show data announced under
        // another flag, add that flag here or it stays stale.
        ui::refreshOn(app, w, Change::session | Change::rights, &WorkSection::refresh);
        return w;
    };
    screens.workAccount = [](UlvoApp& app) -> QWidget* {
        auto* w = new WorkAccountScreen(app.store());
        ui::refreshOn(app, w, Change::session | Change::rights, &WorkAccountScreen::refresh);
        return w;
    };
}
