# XML export and import: the file format, the merge rules, the import dialog.
drammery_test(tst_xmlexport exchange)
drammery_test(tst_xmlimport exchange)
drammery_test(tst_xmlconfigform exchange)
# The two commands as the main window runs them.
drammery_test(tst_xmlwindow appshell)
