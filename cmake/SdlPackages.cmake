# What the SDL platform builds with: the Linux resources' libraries, SDL2 and Xlib.
include(${CMAKE_CURRENT_LIST_DIR}/LinuxPackages.cmake)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
