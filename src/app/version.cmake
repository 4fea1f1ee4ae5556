# The product name and version: the header the programs print them from, and the Windows
# resource script that puts them (and the icon) into twilk.exe.

# Cached only to be seen outside src/: by the install rules and the tests.
set(TWILK_PRODUCT_NAME "TWILK" CACHE INTERNAL "")

configure_file("${CMAKE_CURRENT_LIST_DIR}/version.h.in"
               "${PROJECT_BINARY_DIR}/generated/app/version.h" @ONLY)
add_library(twilk_version INTERFACE)
target_include_directories(twilk_version INTERFACE "${PROJECT_BINARY_DIR}/generated")

# Windows wants four numbers; "1.00" is 1,0,0,0.
string(REGEX MATCHALL "[0-9]+" _twilk_version_parts "${PROJECT_VERSION}")
list(APPEND _twilk_version_parts 0 0 0 0)
list(SUBLIST _twilk_version_parts 0 4 _twilk_version_parts)
set(TWILK_RC_VERSION_NUMBERS)
foreach(_part IN LISTS _twilk_version_parts)
  math(EXPR _part "${_part}")
  list(APPEND TWILK_RC_VERSION_NUMBERS "${_part}")
endforeach()
list(JOIN TWILK_RC_VERSION_NUMBERS "," TWILK_RC_VERSION_NUMBERS)

# The application manifest the resource script takes: its own version is the same four numbers.
string(REPLACE "," "." TWILK_MANIFEST_VERSION "${TWILK_RC_VERSION_NUMBERS}")
set(TWILK_RC_MANIFEST "${PROJECT_BINARY_DIR}/generated/twilk.manifest" CACHE INTERNAL "")
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/twilk.manifest.in" "${TWILK_RC_MANIFEST}" @ONLY)

# Configured on every platform so that the tests can compile it with a cross windres.
set(TWILK_RC_ICON "${PROJECT_SOURCE_DIR}/assets/twilk.ico")
set(TWILK_RC_FILE "${PROJECT_BINARY_DIR}/generated/twilk.rc" CACHE INTERNAL "")
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/twilk.rc.in" "${TWILK_RC_FILE}" @ONLY)
