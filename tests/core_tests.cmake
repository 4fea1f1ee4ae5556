# core_tests: the core's unit tests. Included by tests/CMakeLists.txt and by the builds for other
# architectures that test the core; GTest::gtest_main must exist where it is included.
add_executable(core_tests
  ${CMAKE_CURRENT_LIST_DIR}/support/fakes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/printers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raster_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exclamation_schedule_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/on_click_test.cpp)
target_include_directories(core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(core_tests PRIVATE twilk_core GTest::gtest_main)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 120)
