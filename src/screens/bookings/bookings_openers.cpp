#include "screens/bookings/bookings_openers.h"

#include "core/booking.h"
#include "screens/common/placeholder_opener.h"

using namespace Qt::StringLiterals;

void openBookingDetail(QWidget* context, AppStore& store, const Booking& booking)
{
    (void)store;
    (void)booking;
    pushPlaceholder(context, u"BookingDetailScreen"_s, u"Запись"_s, u"Booking"_s);
}
