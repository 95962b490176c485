#include "screens/chats/chats_screens.h"

#include "ui/shell/ulvo_app.h"

void addChatScreens(ShellScreens& screens)
{
    (void)screens;
}
