# The place page editor, the location picker, the client base and client detail, reports.
ulvo_add_screen_test(test_place_rules screens/workspace/test_place_rules.cpp)
ulvo_add_screen_test(test_salon_edit screens/workspace/test_salon_edit.cpp)
