# What the X11 platform builds with: the Linux resources' libraries, and Xlib with its MIT-SHM
# extension (libXext) for the window.
include(${CMAKE_CURRENT_LIST_DIR}/LinuxPackages.cmake)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
