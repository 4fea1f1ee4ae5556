# The environment every Python test runs in: its shared helpers (tests/support/twilk_tests) on the
# path, and no __pycache__ left in the source tree.
function(twilk_python_tests)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
               "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support" "PYTHONDONTWRITEBYTECODE=1")
endfunction()
