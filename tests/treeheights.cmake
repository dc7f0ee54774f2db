drammery_test(tst_treeheights view)
