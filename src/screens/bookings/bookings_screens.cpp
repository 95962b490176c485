#include "screens/bookings/bookings_screens.h"

#include "ui/shell/ulvo_app.h"

void addBookingScreens(ShellScreens& screens)
{
    (void)screens;
}
