# The unit tests' sources, listed once for every build that compiles them: the native one, 32-bit
# x86, WebAssembly and MinGW. The folders mirror src/.
set(TWILK_TEST_SUPPORT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/support/fakes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/printers.cpp)
set(TWILK_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/surface/raster_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface/random_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation/exclamation_schedule_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation/on_click_test.cpp)
set(TWILK_FORMS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/forms/click_tracker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/forms/device_scale_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/forms/form_loop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/forms/ico_decoder_test.cpp)
set(TWILK_ASSETS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/assets/assets_test.cpp)
