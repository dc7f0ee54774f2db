target_link_libraries(${name} PRIVATE report appshell)
