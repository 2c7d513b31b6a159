# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/repository
# Build directory: /work/wt/repo/build-release/tests/repository
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_local_repository_reads]=] "/work/wt/repo/build-release/tests/repository/tst_local_repository_reads")
set_tests_properties([=[tst_local_repository_reads]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/repository/CMakeLists.txt;5;zelmora_add_test;/work/wt/repo/tests/repository/CMakeLists.txt;0;")
add_test([=[tst_local_repository_repairs]=] "/work/wt/repo/build-release/tests/repository/tst_local_repository_repairs")
set_tests_properties([=[tst_local_repository_repairs]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/repository/CMakeLists.txt;5;zelmora_add_test;/work/wt/repo/tests/repository/CMakeLists.txt;0;")
add_test([=[tst_local_repository_writes]=] "/work/wt/repo/build-release/tests/repository/tst_local_repository_writes")
set_tests_properties([=[tst_local_repository_writes]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/repository/CMakeLists.txt;5;zelmora_add_test;/work/wt/repo/tests/repository/CMakeLists.txt;0;")
add_test([=[tst_local_repository_stock]=] "/work/wt/repo/build-release/tests/repository/tst_local_repository_stock")
set_tests_properties([=[tst_local_repository_stock]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/repository/CMakeLists.txt;5;zelmora_add_test;/work/wt/repo/tests/repository/CMakeLists.txt;0;")
add_test([=[tst_local_repository_balances]=] "/work/wt/repo/build-release/tests/repository/tst_local_repository_balances")
set_tests_properties([=[tst_local_repository_balances]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/repository/CMakeLists.txt;5;zelmora_add_test;/work/wt/repo/tests/repository/CMakeLists.txt;0;")
