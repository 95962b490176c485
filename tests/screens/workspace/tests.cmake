# The business workspace, in two halves: team, services, hours and payroll; the place editor, the
# client base and the reports.
include(screens/workspace/staff_tests.cmake)
include(screens/workspace/place_tests.cmake)
