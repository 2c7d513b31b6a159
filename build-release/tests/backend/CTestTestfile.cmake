# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests/backend
# Build directory: /work/wt/repo/build-release/tests/backend
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_rest_protocol]=] "/work/wt/repo/build-release/tests/backend/tst_rest_protocol")
set_tests_properties([=[tst_rest_protocol]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/backend/CMakeLists.txt;14;zelmora_add_test;/work/wt/repo/tests/backend/CMakeLists.txt;0;")
add_test([=[tst_store_security]=] "/work/wt/repo/build-release/tests/backend/tst_store_security")
set_tests_properties([=[tst_store_security]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/backend/CMakeLists.txt;14;zelmora_add_test;/work/wt/repo/tests/backend/CMakeLists.txt;0;")
add_test([=[tst_auth_service]=] "/work/wt/repo/build-release/tests/backend/tst_auth_service")
set_tests_properties([=[tst_auth_service]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/CMakeLists.txt;16;add_test;/work/wt/repo/tests/backend/CMakeLists.txt;14;zelmora_add_test;/work/wt/repo/tests/backend/CMakeLists.txt;0;")
add_test([=[backend_script]=] "bash" "/work/wt/repo/tests/backend/backend_script_test.sh" "/work/wt/repo" "/work/wt/repo/build-release/backend/local/zelmora-backend")
set_tests_properties([=[backend_script]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt/repo/tests/backend/CMakeLists.txt;17;add_test;/work/wt/repo/tests/backend/CMakeLists.txt;0;")
