# Hot areas and hints; the search and filter controls; bookmarks and the tree's own keys.
drammery_test(tst_hotarea view)
drammery_test(tst_filtercontrols view)
drammery_test(tst_treecommands edit)
# The same, as the main window wires them.
drammery_test(tst_controlswiring appshell)
