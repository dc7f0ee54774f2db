# A kept statement's input message reused from one execution to the next.
drammery_test(tst_keptmessage)
