# The pool that lets a refill's records share their lookup texts.
drammery_test(tst_textpool view)
