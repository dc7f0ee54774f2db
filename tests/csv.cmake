drammery_test(tst_csvsplit exchange)
drammery_test(tst_csvexport exchange)
drammery_test(tst_csvimport exchange)
drammery_test(tst_csvform exchange)
