# Sign-in, sign-up, the business application and the locked workspace.
ulvo_add_screen_test(test_signin screens/login/test_signin.cpp)
ulvo_add_screen_test(test_signup_application screens/login/test_signup_application.cpp)
ulvo_add_screen_test(test_work_locked screens/login/test_work_locked.cpp)
