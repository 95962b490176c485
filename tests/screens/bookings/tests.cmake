# Booking detail, the reschedule sheet and my bookings.
ulvo_add_test(test_demo_bookings tools/test_demo_bookings.cpp)
target_link_libraries(test_demo_bookings PRIVATE ulvo_demo_server)
ulvo_add_screen_test(test_booking_rules screens/bookings/test_booking_rules.cpp screens/bookings/booking_fixture.h)
ulvo_add_screen_test(test_booking_detail screens/bookings/test_booking_detail.cpp screens/bookings/booking_fixture.h)
ulvo_add_screen_test(test_my_bookings screens/bookings/test_my_bookings.cpp screens/bookings/booking_fixture.h)
