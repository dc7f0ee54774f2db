# Remembered server logins in a keyring the test starts on a bus of its own (packages dbus-daemon,
# gnome-keyring, libsecret-tools), against a server the test starts (firebird3.0-server).
find_package(Qt6 REQUIRED COMPONENTS DBus)
drammery_test(tst_serverlogin appshell Qt6::DBus)
target_sources(tst_serverlogin PRIVATE TestKeyring.h TestKeyring.cpp)
set_tests_properties(tst_serverlogin PROPERTIES TIMEOUT 180)
