# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/services
# Build directory: /work/wt/repo/build-release/tests/services
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_local_db_cache]=] "/work/wt/repo/build-release/tests/services/tst_local_db_cache")
set_tests_properties([=[tst_local_db_cache]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/services/CMakeLists.txt;1;zelmora_add_test;/work/wt/repo/tests/services/CMakeLists.txt;0;")
add_test([=[tst_local_db_queue]=] "/work/wt/repo/build-release/tests/services/tst_local_db_queue")
set_tests_properties([=[tst_local_db_queue]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/services/CMakeLists.txt;2;zelmora_add_test;/work/wt/repo/tests/services/CMakeLists.txt;0;")
add_test([=[tst_local_db_pull]=] "/work/wt/repo/build-release/tests/services/tst_local_db_pull")
set_tests_properties([=[tst_local_db_pull]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/services/CMakeLists.txt;3;zelmora_add_test;/work/wt/repo/tests/services/CMakeLists.txt;0;")
