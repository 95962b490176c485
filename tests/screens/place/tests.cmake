# The place page editor, the location picker, the client base and client detail, reports.
ulvo_add_screen_test(test_place_rules screens/place/test_place_rules.cpp)
ulvo_add_screen_test(test_salon_edit screens/place/test_salon_edit.cpp)
# The demo server's geocoding, place profile and the salon's history.
ulvo_add_screen_test(test_demo_place tools/test_demo_place.cpp)
target_link_libraries(test_demo_place PRIVATE ulvo_demo_server)
ulvo_add_screen_test(test_clients_reports screens/place/test_clients_reports.cpp)
