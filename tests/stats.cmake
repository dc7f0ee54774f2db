drammery_test(tst_catstats view)
drammery_test(tst_statswindow appshell)
