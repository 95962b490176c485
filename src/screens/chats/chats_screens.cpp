#include "screens/chats/chats_screens.h"

#include "core/app_store.h"
#include "screens/chats/chats_openers.h"
#include "screens/chats/chats_screen.h"
#include "screens/client/salon_screen.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

// What the chats tab and the conversation render on: the messages and marks, the bookings and
// places they name, the account and its workplaces, and the clock (today's times, future bookings).
Changes chatPageChanges()
{
    return Change::chats | Change::bookings | Change::catalogue | Change::session | Change::rights | Change::timePassed;
}

void addChatScreens(ShellScreens& screens)
{
    screens.chats = [](UlvoApp& app) -> QWidget* {
        auto* w = new ChatsScreen(app.store());
        ui::refreshOn(app, w, chatPageChanges(), &ChatsScreen::refresh);
        return w;
    };
    PlaceOpeners o = placeOpeners();
    o.openChat = [](QWidget* context, AppStore& store, const Salon& salon) { openChat(context, store, salon); };
    setPlaceOpeners(o);
}
