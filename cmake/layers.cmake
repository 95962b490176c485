# ulvo_check_layer(<target> <forbidden prefixes...>): the target's own sources may not include
# headers under those folders of src/; the build stops before compiling it when one does.
function(ulvo_check_layer target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(h|cpp)$")
      if(IS_ABSOLUTE "${source}")
        list(APPEND files "${source}")
      else()
        list(APPEND files "${dir}/${source}")
      endif()
    endif()
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DLAYER=${target}" "-DFORBIDDEN=${ARGN}" "-DSTAMP=${stamp}" "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()
