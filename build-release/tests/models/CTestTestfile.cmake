# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/models
# Build directory: /work/wt/repo/build-release/tests/models
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_record_map_Africa_Cairo]=] "/work/wt/repo/build-release/tests/models/tst_record_map")
set_tests_properties([=[tst_record_map_Africa_Cairo]=] PROPERTIES  ENVIRONMENT "TZ=Africa/Cairo;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/models/CMakeLists.txt;1;zelmora_add_test;/work/wt/repo/tests/models/CMakeLists.txt;0;")
add_test([=[tst_record_map_UTC]=] "/work/wt/repo/build-release/tests/models/tst_record_map")
set_tests_properties([=[tst_record_map_UTC]=] PROPERTIES  ENVIRONMENT "TZ=UTC;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/models/CMakeLists.txt;1;zelmora_add_test;/work/wt/repo/tests/models/CMakeLists.txt;0;")
add_test([=[tst_invoice_records_Africa_Cairo]=] "/work/wt/repo/build-release/tests/models/tst_invoice_records")
set_tests_properties([=[tst_invoice_records_Africa_Cairo]=] PROPERTIES  ENVIRONMENT "TZ=Africa/Cairo;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/models/CMakeLists.txt;2;zelmora_add_test;/work/wt/repo/tests/models/CMakeLists.txt;0;")
add_test([=[tst_invoice_records_UTC]=] "/work/wt/repo/build-release/tests/models/tst_invoice_records")
set_tests_properties([=[tst_invoice_records_UTC]=] PROPERTIES  ENVIRONMENT "TZ=UTC;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/models/CMakeLists.txt;2;zelmora_add_test;/work/wt/repo/tests/models/CMakeLists.txt;0;")
add_test([=[tst_catalogue_records_Africa_Cairo]=] "/work/wt/repo/build-release/tests/models/tst_catalogue_records")
set_tests_properties([=[tst_catalogue_records_Africa_Cairo]=] PROPERTIES  ENVIRONMENT "TZ=Africa/Cairo;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/models/CMakeLists.txt;3;zelmora_add_test;/work/wt/repo/tests/models/CMakeLists.txt;0;")
add_test([=[tst_catalogue_records_UTC]=] "/work/wt/repo/build-release/tests/models/tst_catalogue_records")
set_tests_properties([=[tst_catalogue_records_UTC]=] PROPERTIES  ENVIRONMENT "TZ=UTC;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/models/CMakeLists.txt;3;zelmora_add_test;/work/wt/repo/tests/models/CMakeLists.txt;0;")
add_test([=[tst_warehouse_account_records_Africa_Cairo]=] "/work/wt/repo/build-release/tests/models/tst_warehouse_account_records")
set_tests_properties([=[tst_warehouse_account_records_Africa_Cairo]=] PROPERTIES  ENVIRONMENT "TZ=Africa/Cairo;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/models/CMakeLists.txt;4;zelmora_add_test;/work/wt/repo/tests/models/CMakeLists.txt;0;")
add_test([=[tst_warehouse_account_records_UTC]=] "/work/wt/repo/build-release/tests/models/tst_warehouse_account_records")
set_tests_properties([=[tst_warehouse_account_records_UTC]=] PROPERTIES  ENVIRONMENT "TZ=UTC;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/models/CMakeLists.txt;4;zelmora_add_test;/work/wt/repo/tests/models/CMakeLists.txt;0;")
