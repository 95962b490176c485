# The place page editor, the location picker, the client base and client detail, reports.
target_sources(ulvo_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/place_openers.cpp ${CMAKE_CURRENT_LIST_DIR}/place_openers.h
  ${CMAKE_CURRENT_LIST_DIR}/place_texts.h ${CMAKE_CURRENT_LIST_DIR}/place_layout.h
  ${CMAKE_CURRENT_LIST_DIR}/salon_edit_logic.cpp ${CMAKE_CURRENT_LIST_DIR}/salon_edit_logic.h
  ${CMAKE_CURRENT_LIST_DIR}/salon_edit_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/salon_edit_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/location_picker.cpp ${CMAKE_CURRENT_LIST_DIR}/location_picker.h
  ${CMAKE_CURRENT_LIST_DIR}/salon_clients.cpp ${CMAKE_CURRENT_LIST_DIR}/salon_clients.h
  ${CMAKE_CURRENT_LIST_DIR}/clients_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/clients_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/client_detail.cpp ${CMAKE_CURRENT_LIST_DIR}/client_detail.h
  ${CMAKE_CURRENT_LIST_DIR}/reports_logic.cpp ${CMAKE_CURRENT_LIST_DIR}/reports_logic.h
  ${CMAKE_CURRENT_LIST_DIR}/reports_widgets.cpp ${CMAKE_CURRENT_LIST_DIR}/reports_widgets.h
  ${CMAKE_CURRENT_LIST_DIR}/reports_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/reports_screen.h
)
