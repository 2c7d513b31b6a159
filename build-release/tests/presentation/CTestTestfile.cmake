# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/presentation
# Build directory: /work/wt/repo/build-release/tests/presentation
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_root_window]=] "/work/wt/repo/build-release/tests/presentation/tst_root_window")
set_tests_properties([=[tst_root_window]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/presentation/CMakeLists.txt;1;zelmora_add_test;/work/wt/repo/tests/presentation/CMakeLists.txt;0;")
