# Team and organisation roles, add staff, work photos, services and prices, working hours, payroll.
target_sources(ulvo_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/staff_openers.cpp ${CMAKE_CURRENT_LIST_DIR}/staff_openers.h
)
