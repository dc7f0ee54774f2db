# What an import will do, read before it writes.
drammery_test(tst_importpreview exchange_core)
