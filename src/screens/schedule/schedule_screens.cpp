#include "screens/schedule/schedule_screens.h"

#include "ui/shell/ulvo_app.h"

void addScheduleScreens(ShellScreens& screens)
{
    (void)screens;
}
