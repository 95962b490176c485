# The schedule, requests, the day calendar, week views, branches and the masters day board.
ulvo_add_test(test_day_calendar screens/schedule/test_day_calendar.cpp)
ulvo_add_test(test_schedule_store screens/schedule/test_schedule_store.cpp core/store_fixture.h)
ulvo_add_screen_test(test_schedule_logic screens/schedule/test_schedule_logic.cpp screens/schedule/schedule_fixture.h)
ulvo_add_screen_test(test_board_logic screens/schedule/test_board_logic.cpp)
ulvo_add_screen_test(test_day_board screens/schedule/test_day_board.cpp screens/schedule/schedule_fixture.h)
ulvo_add_screen_test(test_schedule_screen screens/schedule/test_schedule_screen.cpp screens/schedule/schedule_fixture.h)
ulvo_add_screen_test(test_branches_screen screens/schedule/test_branches_screen.cpp screens/schedule/schedule_fixture.h)
# The demo server's schedule and branches.
ulvo_add_test(test_demo_schedule tools/test_demo_schedule.cpp)
target_link_libraries(test_demo_schedule PRIVATE ulvo_demo_server)
