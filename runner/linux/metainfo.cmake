# The AppStream metainfo from its template: the release of this version on its date and, when a
# project home is configured, its address. The build includes it; the install test also runs it on
# its own to check the form with an address:
#   cmake -DOUT=<file> -DVERSION=<version> -DDATE=<yyyy-mm-dd> [-DHOMEPAGE=<https address>] -P metainfo.cmake
function(ulvo_write_metainfo out version date homepage)
  set(ULVO_METAINFO_URL "")
  if(homepage)
    # One plain https address: it goes into the XML as it is.
    if(NOT homepage MATCHES "^https://[A-Za-z0-9._~:/?#@!$'()*+,;=%-]+$")
      message(FATAL_ERROR "the project home must be a plain https address, not \"${homepage}\"")
    endif()
    set(ULVO_METAINFO_URL "\n  <url type=\"homepage\">${homepage}</url>")
  endif()
  if(NOT date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "the release date must read yyyy-mm-dd, not \"${date}\"")
  endif()
  set(ULVO_METAINFO_VERSION "${version}")
  set(ULVO_METAINFO_DATE "${date}")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/jor.kestravon.ulvo.metainfo.xml.in" "${out}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  ulvo_write_metainfo("${OUT}" "${VERSION}" "${DATE}" "${HOMEPAGE}")
endif()
