drammery_test(tst_dbtransactions)
drammery_test(tst_cataloguefiles)
# The kill test's child: catalogue work that says what it has committed.
add_executable(killhelper killhelper.cpp)
target_link_libraries(killhelper PRIVATE testsupport edit exchange view)
drammery_test(tst_killtest)
target_compile_definitions(tst_killtest PRIVATE DRAMMERY_KILL_HELPER="$<TARGET_FILE:killhelper>")
add_dependencies(tst_killtest killhelper)
set_tests_properties(tst_killtest PROPERTIES TIMEOUT 120)
