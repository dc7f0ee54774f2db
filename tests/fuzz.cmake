# libFuzzer harnesses: built only with -DDRAMMERY_FUZZ=ON (Clang), see fuzz/README.md.
if(DRAMMERY_FUZZ)
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
endif()
