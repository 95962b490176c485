# The profile tab, the work section, verification, profiles, reviews, notifications and blocked users.
# The account platform's calls these screens make, over the fake server.
ulvo_add_test(test_store_platform core/test_store_platform.cpp core/store_fixture.h)
ulvo_add_screen_test(test_profile_logic screens/profile/test_profile_logic.cpp)
ulvo_add_screen_test(test_profile_screen screens/profile/test_profile_screen.cpp screens/profile/profile_test_util.h)
ulvo_add_screen_test(test_account_screens screens/profile/test_account_screens.cpp screens/profile/profile_test_util.h)
# The demo server's profile calls.
ulvo_add_test(test_demo_profile tools/test_demo_profile.cpp)
target_link_libraries(test_demo_profile PRIVATE ulvo_demo_server)
