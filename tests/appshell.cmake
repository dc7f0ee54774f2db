# Tests of the application shell (app/).
drammery_test(tst_appsettings appshell)
drammery_test(tst_appfolders appshell)
drammery_test(tst_appwindow appshell)
