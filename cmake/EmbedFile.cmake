# twilk_embed_file(<sources-var> <input> <symbol>)
#
# Carries a file inside the program. At build time (not configure time) it
# generates a .cpp file that defines
#
#     extern const unsigned char <symbol>[];      // the bytes of <input>
#     extern const std::size_t <symbol>_size;     // how many there are
#
# and appends that .cpp to the list in <sources-var>. The .cpp is remade
# whenever <input> changes. The work is done by this same file run with
# `cmake -P`, so it also works when cross-compiling (nothing is built for the
# host).
#
# Declare the symbols yourself where they are used, at namespace scope:
#     extern const unsigned char <symbol>[];
#     extern const std::size_t <symbol>_size;
# (<symbol>[] holds one extra 0 byte when <input> is empty, so the array is
# never empty; <symbol>_size is then 0.)

if(CMAKE_SCRIPT_MODE_FILE)
  # ---- Running as `cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P EmbedFile.cmake`.
  foreach(_var INPUT OUTPUT SYMBOL)
    if(NOT DEFINED ${_var} OR "${${_var}}" STREQUAL "")
      message(FATAL_ERROR "EmbedFile.cmake: ${_var} is not set")
    endif()
  endforeach()

  file(READ "${INPUT}" _hex HEX)
  string(LENGTH "${_hex}" _hex_length)
  math(EXPR _size "${_hex_length} / 2")
  if(_size EQUAL 0)
    set(_bytes "0x00")
  else()
    # 16 bytes (32 hex digits) to a line, then every two hex digits to "0xNN,".
    # (CMake regular expressions have no {n}.)
    string(REPEAT "[0-9a-f]" 32 _line)
    string(REGEX REPLACE "(${_line})" "\\1\n" _hex "${_hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  endif()

  file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${INPUT} by EmbedFile.cmake; do not edit.\n"
    "#include <cstddef>\n"
    "\n"
    "extern const unsigned char ${SYMBOL}[];\n"
    "extern const std::size_t ${SYMBOL}_size;\n"
    "\n"
    "alignas(16) const unsigned char ${SYMBOL}[] = {\n"
    "${_bytes}\n"
    "};\n"
    "const std::size_t ${SYMBOL}_size = ${_size};\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

# ---- Included from a CMakeLists.txt.
include_guard(GLOBAL)
set(_TWILK_EMBED_FILE_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(twilk_embed_file sources_var input symbol)
  if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "twilk_embed_file: '${symbol}' is not a C++ identifier")
  endif()
  get_filename_component(input "${input}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${input}")
  if(shown MATCHES "^\\.\\./")
    set(shown "${input}")
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}"
            "-DINPUT=${input}" "-DOUTPUT=${output}" "-DSYMBOL=${symbol}"
            -P "${_TWILK_EMBED_FILE_SCRIPT}"
    DEPENDS "${input}" "${_TWILK_EMBED_FILE_SCRIPT}"
    COMMENT "Embedding ${shown} as ${symbol}"
    VERBATIM)
  set(${sources_var} ${${sources_var}} "${output}" PARENT_SCOPE)
endfunction()
