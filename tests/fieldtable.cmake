# The one table of catalogue fields, checked against the schema and the query builder.
drammery_test(tst_fieldtable view)
