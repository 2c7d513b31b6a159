# CMake generated Testfile for 
# Source directory: /work/wt/repo
# Build directory: /work/wt/repo/build-release
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("app")
subdirs("host")
subdirs("backend/local")
subdirs("bench")
subdirs("tests")
