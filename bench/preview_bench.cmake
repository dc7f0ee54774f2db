target_link_libraries(${name} PRIVATE exchange_core)
