#include "screens/profile/profile_screens.h"

#include "ui/shell/ulvo_app.h"

void addProfileScreens(ShellScreens& screens)
{
    (void)screens;
}
