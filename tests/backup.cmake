# Backups, restores and checks through the engine's services.
drammery_test(tst_backup)
# Automatic backups and their rotation, as the window keeps them.
drammery_test(tst_backupstore appshell)
drammery_test(tst_backupwindow appshell)
