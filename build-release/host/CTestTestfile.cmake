# CMake generated Testfile for 
# Source directory: /work/wt/repo/host
# Build directory: /work/wt/repo/build-release/host
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
