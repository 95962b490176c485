# Team and organisation roles, add staff, work photos, services and prices, working hours, payroll.
ulvo_add_screen_test(test_staff_rules screens/staff/test_staff_rules.cpp)
ulvo_add_screen_test(test_team_screen screens/staff/test_team_screen.cpp screens/staff/staff_frame.h
  screens/staff/staff_state.h)
ulvo_add_screen_test(test_organization_screen screens/staff/test_organization_screen.cpp
  screens/staff/staff_frame.h screens/staff/staff_state.h)
ulvo_add_screen_test(test_services_hours screens/staff/test_services_hours.cpp screens/staff/staff_frame.h
  screens/staff/staff_state.h)
ulvo_add_screen_test(test_payroll_screens screens/staff/test_payroll_screens.cpp screens/staff/staff_frame.h
  screens/staff/staff_state.h)
# The demo server's calls of this feature.
ulvo_add_test(test_demo_staff tools/test_demo_staff.cpp)
target_link_libraries(test_demo_staff PRIVATE ulvo_demo_server)
ulvo_add_screen_test(test_staff_access screens/staff/test_staff_access.cpp screens/staff/staff_frame.h
  screens/staff/staff_state.h)
