# twilk_core: the raster surface, the random source and the click animation. No window, no SDL.
# Included by src/CMakeLists.txt and by the builds for other architectures that test the core.
add_library(twilk_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/surface/status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface/pixel_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface/circle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface/raster_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation/exclamation_schedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation/on_click.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation/run_trace.cpp)
target_include_directories(twilk_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
