# Reports: page plans, PDFs read back with poppler's tools, drammery-cli report as a process.
drammery_test(tst_report report)
target_compile_definitions(tst_report PRIVATE DRAMMERY_CLI="$<TARGET_FILE:drammery-cli>")
add_dependencies(tst_report drammery-cli)
drammery_test(tst_reportwindow appshell)
