# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/core
# Build directory: /work/wt/repo/build-release/tests/core
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_service_locator]=] "/work/wt/repo/build-release/tests/core/tst_service_locator")
set_tests_properties([=[tst_service_locator]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/core/CMakeLists.txt;1;zelmora_add_test;/work/wt/repo/tests/core/CMakeLists.txt;0;")
