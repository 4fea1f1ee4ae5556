# What the X11 platform builds with: Xlib and its MIT-SHM extension (libXext) for the window, and
# what its resources library needs (SdlPackages.cmake, while the resources are the SDL folder's).
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
include(${CMAKE_CURRENT_LIST_DIR}/SdlPackages.cmake)
