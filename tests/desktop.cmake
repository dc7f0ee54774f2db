# The program as installed on a desktop: the installed tree and its package, and the window's
# first start, import note, file dialog folders and dialog placement.
drammery_test(tst_install Qt6::Gui)
target_compile_definitions(tst_install PRIVATE
    DRAMMERY_BUILD_DIR="${CMAKE_BINARY_DIR}"
    CMAKE_COMMAND_PATH="${CMAKE_COMMAND}"
    CPACK_COMMAND_PATH="${CMAKE_CPACK_COMMAND}"
    DRAMMERY_PACKAGE_VERSION="${PROJECT_VERSION}"
    DRAMMERY_HAS_CLI=$<TARGET_EXISTS:drammery-cli>)
drammery_test(tst_desktopwindow appshell)
drammery_test(tst_desktoplook appshell)
