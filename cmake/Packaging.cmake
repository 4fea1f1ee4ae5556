# CPack: `cpack -G DEB` in the build directory makes twilk_<version>_<arch>.deb from the install
# rules (cmake/Install.cmake), checked by tests/desktop/deb_test.sh, lintian included; in a Windows
# build (`cpack --preset win32`), twilk-<version>-win32.zip.

set(TWILK_MAINTAINER "The VESTRAN TWILK developers <twilk@vestran.invalid>"
    CACHE STRING "Maintainer named in the packages: whoever builds them for others")

set(CPACK_PACKAGE_NAME "twilk")
set(CPACK_PACKAGE_VENDOR "The VESTRAN TWILK developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TWILK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "concentric circles and cries of praise over a sunrise")
# Debian keeps binaries lean; the debug information stays in the build directory.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME "twilk")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TWILK_MAINTAINER}")
# Not "games": Debian puts games in /usr/games, and the programs go to bin/ like the desktop's
# Graphics category says.
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Library dependencies come from dpkg-shlibdeps; the text needs a scalable font, which
# fontconfig finds whatever its name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-liberation2 | fonts-freefont-ttf")
# The summary above is the first line; no quotation marks, CPack's lists would eat them.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A window titled VESTRAN TWILK shows a photograph of a sunrise. Each click\n"
  "draws concentric circles around the middle of the window, each in a colour\n"
  "taken from what the window shows at that moment, and prints short\n"
  "exclamations of praise on a fixed schedule as the circles grow.\n"
  "\n"
  "twilk-render runs the same animation without a window and writes the result\n"
  "as a picture, a JSON Lines trace or an animated WebP.")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
if(WIN32)
  # twilk-<version>-win32.zip, the files at its top (the release is linked stripped already).
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "twilk-${PROJECT_VERSION}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES OFF)
else()
  set(CPACK_GENERATOR "DEB")
endif()

include(CPack)
