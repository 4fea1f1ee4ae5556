# What the Linux platform (src/platform/linux/ and its ports) builds with, found once for every build that
# compiles them: libjpeg-turbo, fontconfig and FreeType, and libpng for twilk-render's PNG files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# The X11 port's: Xlib and its MIT-SHM extension (libXext).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
