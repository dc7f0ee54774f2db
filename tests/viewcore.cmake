drammery_test(tst_querybuilder view)
drammery_test(tst_cataloguemodel view)
drammery_test(tst_whiskytree view)
