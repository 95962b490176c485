#include "screens/bookings/bookings_screens.h"

#include "core/app_store.h"
#include "screens/bookings/my_bookings_screen.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

void addBookingScreens(ShellScreens& screens)
{
    // The client build's bookings tab: the client's visits, their places and reviews, and the
    // split that follows the clock.
    screens.bookings = [](UlvoApp& app) -> QWidget* {
        auto* w = new MyBookingsScreen(app.store());
        ui::refreshOn(app, w, Change::session | Change::bookings | Change::catalogue | Change::staff,
                      &MyBookingsScreen::refresh);
        ui::refreshOn(app, w, Change::timePassed, &MyBookingsScreen::renderClock);
        return w;
    };
}
