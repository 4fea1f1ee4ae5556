# Where the Linux programs and the Wayland port's module go, installed and in the build tree. The
# module lives in a folder of the program's own among the libraries (on Debian, its multiarch folder
# whatever the prefix, as the package installs it) and the program finds it from its own place:
# TWILK_WAYLAND_MODULE is its path from the program's folder. The build tree has the same layout
# from build/src, where the programs are built.
include(GNUInstallDirs)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TWILK_MODULE_DIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/twilk")
else()
  set(TWILK_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/twilk")
endif()
file(RELATIVE_PATH _module_dir_from_program "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${TWILK_MODULE_DIR}")
set(TWILK_WAYLAND_MODULE "${_module_dir_from_program}/twilk-wayland.so")
cmake_path(SET TWILK_MODULE_BUILD_DIR NORMALIZE "${CMAKE_BINARY_DIR}/src/${_module_dir_from_program}")
