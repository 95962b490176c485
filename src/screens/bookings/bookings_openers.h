#pragma once

// What other features open of the bookings feature.

class AppStore;
class QWidget;
struct Booking;

// Pushes the one view of a booking (its page looks the booking up by id on every render).
void openBookingDetail(QWidget* context, AppStore& store, const Booking& booking);
