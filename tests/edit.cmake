# Record dialog, record commands and quick edits: widget tests on real catalogues.
drammery_test(tst_recorddlg edit)
drammery_test(tst_recordcommands edit)
drammery_test(tst_quickedits edit)
