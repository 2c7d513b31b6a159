# CMake generated Testfile for 
# Source directory: /work/wt/repo/backend/local
# Build directory: /work/wt/repo/build-release/backend/local
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
