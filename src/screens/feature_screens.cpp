#include "screens/feature_screens.h"

#include "screens/bookings/bookings_screens.h"
#include "screens/chats/chats_screens.h"
#include "screens/client/client_screens.h"
#include "screens/profile/profile_screens.h"
#include "screens/schedule/schedule_screens.h"
#include "screens/workspace/workspace_screens.h"

void addFeatureScreens(ShellScreens& screens)
{
    addClientScreens(screens);
    addBookingScreens(screens);
    addScheduleScreens(screens);
    addWorkspaceScreens(screens);
    addChatScreens(screens);
    addProfileScreens(screens);
}
