# Catalogues on a Firebird server that the tests start themselves (package firebird3.0-server).
target_sources(testsupport PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FirebirdServer.h
                                   ${CMAKE_CURRENT_LIST_DIR}/FirebirdServer.cpp)
target_compile_definitions(testsupport PRIVATE FIREBIRD_MULTIARCH="${CMAKE_LIBRARY_ARCHITECTURE}")
drammery_test(tst_serverdb)
set_tests_properties(tst_serverdb PROPERTIES TIMEOUT 180)
drammery_test(tst_serverwindow appshell)
set_tests_properties(tst_serverwindow PROPERTIES TIMEOUT 180)
drammery_test(tst_recordconflict edit)
