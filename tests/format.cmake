# Every C++ file keeps the checked-in layout (.clang-format); ./scripts/format-check --fix rewrites
# the ones that depart from it.
add_test(NAME format_check COMMAND ${CMAKE_SOURCE_DIR}/scripts/format-check)
set_tests_properties(format_check PROPERTIES TIMEOUT 300)
