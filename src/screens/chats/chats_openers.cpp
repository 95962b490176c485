/*
 * Turns empty peer strings into absent values, builds the conversation page, ties its refresh to
 * the store's changes and pushes it on the navigator found from the calling widget.
 */
#include "screens/chats/chats_openers.h"

#include "core/app_store.h"
#include "core/booking.h"
#include "core/salon.h"
#include "kit/overlays/navigator.h"
#include "screens/chats/chat_screen.h"
#include "screens/chats/chats_screens.h"
#include "ui/refresh_on.h"

using namespace Qt::StringLiterals;

void openChat(QWidget* context, AppStore& store, const Salon& salon, std::optional<Booking> booking,
              QString peerPhone, QString peerName)
{
    // Looked up before the screen is built, so a context without a navigator creates nothing.
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    auto* screen = new ChatScreen(store, salon, std::move(booking),
                                  peerPhone.isEmpty() ? std::nullopt : std::optional<QString>(peerPhone),
                                  peerName.isEmpty() ? std::nullopt : std::optional<QString>(peerName));
    ui::refreshOn(context, store, screen, chatPageChanges(), &ChatScreen::refresh);
    nav->push(screen);
}
