# Team and organisation roles, add staff, work photos, services and prices, working hours, payroll.
ulvo_add_screen_test(test_staff_rules screens/workspace/test_staff_rules.cpp)
ulvo_add_screen_test(test_team_screen screens/workspace/test_team_screen.cpp screens/workspace/staff_frame.h
  screens/workspace/staff_state.h)
ulvo_add_screen_test(test_organization_screen screens/workspace/test_organization_screen.cpp
  screens/workspace/staff_frame.h screens/workspace/staff_state.h)
ulvo_add_screen_test(test_services_hours screens/workspace/test_services_hours.cpp screens/workspace/staff_frame.h
  screens/workspace/staff_state.h)
ulvo_add_screen_test(test_payroll_screens screens/workspace/test_payroll_screens.cpp screens/workspace/staff_frame.h
  screens/workspace/staff_state.h)
# The demo server's calls of this half.
ulvo_add_test(test_demo_staff tools/test_demo_staff.cpp)
target_link_libraries(test_demo_staff PRIVATE ulvo_demo_server)
ulvo_add_screen_test(test_staff_access screens/workspace/test_staff_access.cpp screens/workspace/staff_frame.h
  screens/workspace/staff_state.h)
