# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/realtime
# Build directory: /work/wt/repo/build-release/tests/realtime
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_realtime_channels]=] "/work/wt/repo/build-release/tests/realtime/tst_realtime_channels")
set_tests_properties([=[tst_realtime_channels]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/realtime/CMakeLists.txt;11;zelmora_add_test;/work/wt/repo/tests/realtime/CMakeLists.txt;0;")
add_test([=[tst_storage_objects]=] "/work/wt/repo/build-release/tests/realtime/tst_storage_objects")
set_tests_properties([=[tst_storage_objects]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/realtime/CMakeLists.txt;13;zelmora_add_test;/work/wt/repo/tests/realtime/CMakeLists.txt;0;")
