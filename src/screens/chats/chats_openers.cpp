#include "screens/chats/chats_openers.h"

#include "core/booking.h"
#include "core/salon.h"
#include "screens/common/placeholder_opener.h"

using namespace Qt::StringLiterals;

void openChat(QWidget* context, AppStore& store, const Salon& salon, std::optional<Booking> booking,
              QString peerPhone, QString peerName)
{
    (void)store;
    (void)salon;
    (void)booking;
    (void)peerPhone;
    (void)peerName;
    pushPlaceholder(context, u"ChatScreen"_s, u"Чат"_s, u"Chat"_s);
}
