drammery_test(tst_keptstatements edit)

