# Pictures, row rendering and the picture popup.
drammery_test(tst_picture view)
drammery_test(tst_rowcard view)
drammery_test(tst_picturecache view)
drammery_test(tst_picturepopup view)
drammery_test(tst_rowdelegate view)
