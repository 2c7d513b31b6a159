# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/data
# Build directory: /work/wt/repo/build-release/tests/data
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_database_worker]=] "/work/wt/repo/build-release/tests/data/tst_database_worker")
set_tests_properties([=[tst_database_worker]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/data/CMakeLists.txt;1;zelmora_add_test;/work/wt/repo/tests/data/CMakeLists.txt;0;")
add_test([=[tst_app_database]=] "/work/wt/repo/build-release/tests/data/tst_app_database")
set_tests_properties([=[tst_app_database]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/data/CMakeLists.txt;2;zelmora_add_test;/work/wt/repo/tests/data/CMakeLists.txt;0;")
add_test([=[tst_live_tables_Africa_Cairo]=] "/work/wt/repo/build-release/tests/data/tst_live_tables")
set_tests_properties([=[tst_live_tables_Africa_Cairo]=] PROPERTIES  ENVIRONMENT "TZ=Africa/Cairo;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/data/CMakeLists.txt;3;zelmora_add_test;/work/wt/repo/tests/data/CMakeLists.txt;0;")
add_test([=[tst_live_tables_UTC]=] "/work/wt/repo/build-release/tests/data/tst_live_tables")
set_tests_properties([=[tst_live_tables_UTC]=] PROPERTIES  ENVIRONMENT "TZ=UTC;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/data/CMakeLists.txt;3;zelmora_add_test;/work/wt/repo/tests/data/CMakeLists.txt;0;")
add_test([=[tst_schema_migration]=] "/work/wt/repo/build-release/tests/data/tst_schema_migration")
set_tests_properties([=[tst_schema_migration]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/data/CMakeLists.txt;4;zelmora_add_test;/work/wt/repo/tests/data/CMakeLists.txt;0;")
