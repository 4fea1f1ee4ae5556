# Cross-compiling for Windows with Debian's MinGW-w64 (the -win32 thread model): twilk.exe is a
# 32-bit x86 program. -DTWILK_MINGW_ARCH=x86_64 builds the same sources as 64-bit programs, for
# test machines whose kernel runs no 32-bit code (Wine then needs its 64-bit loader).
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake

set(TWILK_MINGW_ARCH "i686" CACHE STRING "The MinGW-w64 target: i686 or x86_64")
set_property(CACHE TWILK_MINGW_ARCH PROPERTY STRINGS i686 x86_64)
if(NOT TWILK_MINGW_ARCH MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "TWILK_MINGW_ARCH must be i686 or x86_64, not '${TWILK_MINGW_ARCH}'")
endif()
# try_compile projects read this file again; they need the choice too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TWILK_MINGW_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TWILK_MINGW_ARCH})
set(TWILK_MINGW_TRIPLE ${TWILK_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${TWILK_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TWILK_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${TWILK_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${TWILK_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TWILK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything from the compiler's own runtime (libgcc, libstdc++, winpthread for clock_gettime) is
# linked in, so that the programs need only the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
