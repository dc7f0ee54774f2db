target_link_libraries(${name} PRIVATE view Qt6::Test)
