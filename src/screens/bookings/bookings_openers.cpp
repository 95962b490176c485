/*
 * Opens a booking's page by id alone; the Booking itself is not passed on.
 */
#include "screens/bookings/bookings_openers.h"

#include "core/booking.h"
#include "screens/bookings/booking_detail_screen.h"

void openBookingDetail(QWidget* context, AppStore& store, const Booking& booking)
{
    pushBookingDetail(context, store, booking.id);
}
