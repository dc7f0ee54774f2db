# Single instance, forwarded paths and the command line.
drammery_test(tst_forwarding appshell)
# A stand-in for another local user in the process test; plain POSIX so any user id can run it.
add_executable(squatter squatter.cpp)
target_compile_definitions(tst_appprocess PRIVATE SQUATTER_BINARY="$<TARGET_FILE:squatter>")
add_dependencies(tst_appprocess squatter)
