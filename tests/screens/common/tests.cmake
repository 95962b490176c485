# Pieces the features share: platform error texts, the report and block menu.
ulvo_add_screen_test(test_platform_errors screens/common/test_platform_errors.cpp)
ulvo_add_screen_test(test_safety_rules screens/common/test_safety_rules.cpp)
ulvo_add_screen_test(test_safety_menu screens/common/test_safety_menu.cpp)
