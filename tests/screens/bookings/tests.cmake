# Booking detail, the reschedule sheet and my bookings.
