/*
 * Registers a factory that makes the schedule page over the app's store and ties its refresh to
 * the kinds of change listed.
 */
#include "screens/schedule/schedule_screens.h"

#include "core/app_store.h"
#include "screens/schedule/schedule_screen.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

void addScheduleScreens(ShellScreens& screens)
{
    // Captures nothing: the store comes from the app passed in at each call.
    screens.schedule = [](UlvoApp& app) -> QWidget* {
        auto* w = new ScheduleScreen(app.store());
        // The clock counts too: questions come due, requests pass, quick steps appear.
        ui::refreshOn(app, w,
                      Change::bookings | Change::staff | Change::rights | Change::catalogue | Change::session |
                          Change::timePassed,
                      &ScheduleScreen::refresh);
        return w;
    };
}
