# Booking detail, the reschedule sheet and my bookings.
ulvo_add_test(test_demo_bookings tools/test_demo_bookings.cpp)
target_link_libraries(test_demo_bookings PRIVATE ulvo_demo_server)
