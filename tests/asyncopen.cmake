# Refills whose statement runs off the event loop, and cancelling the engine.
drammery_test(tst_asyncopen view)
