# drammery-cli run as a real process on temporary catalogues, against the in-process exports,
# the query builder and SQL aggregates.
drammery_test(tst_cli exchange_core view_core stats_core settings_core)
target_compile_definitions(tst_cli PRIVATE DRAMMERY_CLI="$<TARGET_FILE:drammery-cli>")
add_dependencies(tst_cli drammery-cli)
