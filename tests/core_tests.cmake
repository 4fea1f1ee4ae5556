# core_tests: the core's unit tests. Included by tests/CMakeLists.txt and by the builds for other
# architectures that test the core; GTest::gtest_main must exist where it is included.
include(${CMAKE_CURRENT_LIST_DIR}/test_sources.cmake)
add_executable(core_tests ${TWILK_CORE_TEST_SOURCES} ${TWILK_TEST_SUPPORT_SOURCES})
target_include_directories(core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(core_tests PRIVATE twilk_core GTest::gtest_main)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 120)
