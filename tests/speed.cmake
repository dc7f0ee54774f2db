# Streamed refills, notes read on demand and records shown in place.
drammery_test(tst_cataloguestream view)
