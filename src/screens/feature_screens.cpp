/*
 * Fills the shell's screen table by passing the same table to each feature's own registration
 * function in turn; a new feature joins the app by adding its call here.
 */
#include "screens/feature_screens.h"

#include "screens/bookings/bookings_screens.h"
#include "screens/chats/chats_screens.h"
#include "screens/client/client_screens.h"
#include "screens/profile/profile_screens.h"
#include "screens/place/place_openers.h"
#include "screens/schedule/schedule_screens.h"
#include "screens/staff/staff_openers.h"

void addFeatureScreens(ShellScreens& screens)
{
    addClientScreens(screens);
    addBookingScreens(screens);
    addScheduleScreens(screens);
    addStaffScreens(screens);
    addPlaceScreens(screens);
    addChatScreens(screens);
    addProfileScreens(screens);
}
