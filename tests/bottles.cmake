# Bottle states: the extension table, the record dialog's bottle row, the quick edits and the card.
drammery_test(tst_bottlestate view)
drammery_test(tst_bottles edit)
