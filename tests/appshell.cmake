# Tests of the application shell (app/).
drammery_test(tst_appsettings appshell)
drammery_test(tst_appfolders appshell)
drammery_test(tst_appwindow appshell)
drammery_test(tst_appprocess appshell)
target_compile_definitions(tst_appprocess PRIVATE DRAMMERY_BINARY="$<TARGET_FILE:drammery>")
add_dependencies(tst_appprocess drammery)
