drammery_test(tst_websearch options)
drammery_test(tst_optsdialog options)
