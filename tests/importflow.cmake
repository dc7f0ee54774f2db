# Imports from the settings file through the dialogs to the window that shows what arrived.
drammery_test(tst_importflow appshell)
