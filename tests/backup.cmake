# Backups, restores and checks through the engine's services.
drammery_test(tst_backup)
