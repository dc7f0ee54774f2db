target_link_libraries(${name} PRIVATE exchange_core)
target_compile_definitions(${name} PRIVATE DRAMMERY_CLI="$<TARGET_FILE:drammery-cli>")
add_dependencies(${name} drammery-cli)
