drammery_test(tst_querybuilder view)
