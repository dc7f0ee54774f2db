# The add and edit commands measured as they write.
target_link_libraries(${name} PRIVATE edit)
