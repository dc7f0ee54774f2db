target_link_libraries(${name} PRIVATE view appshell Qt6::Test)
