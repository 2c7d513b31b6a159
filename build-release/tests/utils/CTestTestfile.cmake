# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/utils
# Build directory: /work/wt/repo/build-release/tests/utils
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_type_parser]=] "/work/wt/repo/build-release/tests/utils/tst_type_parser")
set_tests_properties([=[tst_type_parser]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/utils/CMakeLists.txt;1;zelmora_add_test;/work/wt/repo/tests/utils/CMakeLists.txt;0;")
add_test([=[tst_date_time_Africa_Cairo]=] "/work/wt/repo/build-release/tests/utils/tst_date_time")
set_tests_properties([=[tst_date_time_Africa_Cairo]=] PROPERTIES  ENVIRONMENT "TZ=Africa/Cairo;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/utils/CMakeLists.txt;2;zelmora_add_test;/work/wt/repo/tests/utils/CMakeLists.txt;0;")
add_test([=[tst_date_time_UTC]=] "/work/wt/repo/build-release/tests/utils/tst_date_time")
set_tests_properties([=[tst_date_time_UTC]=] PROPERTIES  ENVIRONMENT "TZ=UTC;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/utils/CMakeLists.txt;2;zelmora_add_test;/work/wt/repo/tests/utils/CMakeLists.txt;0;")
add_test([=[tst_smart_formatter_Africa_Cairo]=] "/work/wt/repo/build-release/tests/utils/tst_smart_formatter")
set_tests_properties([=[tst_smart_formatter_Africa_Cairo]=] PROPERTIES  ENVIRONMENT "TZ=Africa/Cairo;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/utils/CMakeLists.txt;3;zelmora_add_test;/work/wt/repo/tests/utils/CMakeLists.txt;0;")
add_test([=[tst_smart_formatter_UTC]=] "/work/wt/repo/build-release/tests/utils/tst_smart_formatter")
set_tests_properties([=[tst_smart_formatter_UTC]=] PROPERTIES  ENVIRONMENT "TZ=UTC;" _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;12;add_test;/work/wt/repo/tests/utils/CMakeLists.txt;3;zelmora_add_test;/work/wt/repo/tests/utils/CMakeLists.txt;0;")
add_test([=[tst_phone_helper]=] "/work/wt/repo/build-release/tests/utils/tst_phone_helper")
set_tests_properties([=[tst_phone_helper]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/utils/CMakeLists.txt;4;zelmora_add_test;/work/wt/repo/tests/utils/CMakeLists.txt;0;")
add_test([=[tst_unit_formatter]=] "/work/wt/repo/build-release/tests/utils/tst_unit_formatter")
set_tests_properties([=[tst_unit_formatter]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/utils/CMakeLists.txt;5;zelmora_add_test;/work/wt/repo/tests/utils/CMakeLists.txt;0;")
