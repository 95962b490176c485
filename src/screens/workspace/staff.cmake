# Team and organisation roles, add staff, work photos, services and prices, working hours, payroll.
target_sources(ulvo_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/staff_openers.cpp ${CMAKE_CURRENT_LIST_DIR}/staff_openers.h
  ${CMAKE_CURRENT_LIST_DIR}/staff_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/staff_pages.cpp ${CMAKE_CURRENT_LIST_DIR}/staff_pages.h
  ${CMAKE_CURRENT_LIST_DIR}/team_logic.cpp ${CMAKE_CURRENT_LIST_DIR}/team_logic.h
  ${CMAKE_CURRENT_LIST_DIR}/org_logic.cpp ${CMAKE_CURRENT_LIST_DIR}/org_logic.h
  ${CMAKE_CURRENT_LIST_DIR}/services_logic.cpp ${CMAKE_CURRENT_LIST_DIR}/services_logic.h
  ${CMAKE_CURRENT_LIST_DIR}/hours_logic.cpp ${CMAKE_CURRENT_LIST_DIR}/hours_logic.h
  ${CMAKE_CURRENT_LIST_DIR}/payroll_logic.cpp ${CMAKE_CURRENT_LIST_DIR}/payroll_logic.h
  ${CMAKE_CURRENT_LIST_DIR}/worker_row.cpp ${CMAKE_CURRENT_LIST_DIR}/worker_row.h
  ${CMAKE_CURRENT_LIST_DIR}/team_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/team_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/add_staff_sheet.cpp ${CMAKE_CURRENT_LIST_DIR}/add_staff_sheet.h
  ${CMAKE_CURRENT_LIST_DIR}/worker_photos_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/worker_photos_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/organization_team_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/organization_team_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/digit_field.cpp ${CMAKE_CURRENT_LIST_DIR}/digit_field.h
  ${CMAKE_CURRENT_LIST_DIR}/salon_services_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/salon_services_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/service_sheet.cpp ${CMAKE_CURRENT_LIST_DIR}/service_sheet.h
  ${CMAKE_CURRENT_LIST_DIR}/working_hours_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/working_hours_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/payroll_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/payroll_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/payroll_worker_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/payroll_worker_screen.h
)
