# The place page editor, the location picker, the client base and client detail, reports.
target_sources(ulvo_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/place_openers.cpp ${CMAKE_CURRENT_LIST_DIR}/place_openers.h
)
