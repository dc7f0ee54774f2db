# Bottle states in the exchange files: the XML elements and their modes, the CSV fields, and the
# refusals of both importers and of drammery-cli.
drammery_test(tst_bottleexchange exchange)
target_compile_definitions(tst_bottleexchange PRIVATE DRAMMERY_CLI="$<TARGET_FILE:drammery-cli>")
add_dependencies(tst_bottleexchange drammery-cli)
