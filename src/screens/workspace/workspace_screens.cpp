/*
 * Registers the workspace pages with the shell, staff pages before place pages.
 */
#include "screens/workspace/workspace_screens.h"

#include "screens/workspace/place_openers.h"
#include "screens/workspace/staff_openers.h"

void addWorkspaceScreens(ShellScreens& screens)
{
    addStaffScreens(screens);
    addPlaceScreens(screens);
}
