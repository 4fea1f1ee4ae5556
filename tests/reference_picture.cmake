# The program's picture as ImageMagick decodes it (libjpeg's usual decoding), as raw RGB bytes made
# at build time, for a platform's decoder test to compare with: its path is TWILK_PICTURE_RGB in
# `target` (read by tests/support/reference_picture.h).
function(twilk_reference_picture target)
  find_program(TWILK_CONVERT convert REQUIRED)
  set(rgb ${CMAKE_CURRENT_BINARY_DIR}/picture.rgb)
  add_custom_command(OUTPUT ${rgb}
    COMMAND ${TWILK_CONVERT} ${PROJECT_SOURCE_DIR}/assets/picture.jpg -depth 8 rgb:${rgb}
    DEPENDS ${PROJECT_SOURCE_DIR}/assets/picture.jpg
    COMMENT "Decoding picture.jpg with ImageMagick for the decoder's test")
  add_custom_target(${target}_reference_picture DEPENDS ${rgb})
  target_compile_definitions(${target} PRIVATE "TWILK_PICTURE_RGB=\"${rgb}\"")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(${target} ${target}_reference_picture)
endfunction()
