# GoogleTest built from Debian's sources (package googletest), for the builds Debian's GoogleTest
# libraries are not made for: 32-bit x86, WebAssembly and MinGW. Gives GTest::gtest_main and
# gtest_discover_tests, as find_package(GTest) and include(GoogleTest) do for the native build.
set(TWILK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian package googletest)")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Neither a page's worker nor MinGW's win32 thread model has the threads GoogleTest would use.
if(EMSCRIPTEN OR MINGW)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
add_subdirectory(${TWILK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest_main)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
include(GoogleTest)
