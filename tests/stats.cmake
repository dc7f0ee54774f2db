drammery_test(tst_catstats view)
