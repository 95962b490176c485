#include "screens/workspace/workspace_screens.h"

#include "ui/shell/ulvo_app.h"

void addWorkspaceScreens(ShellScreens& screens)
{
    (void)screens;
}
