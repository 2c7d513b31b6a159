# CMake generated Testfile for 
# Source directory: /work/wt/repo/tests
# Build directory: /work/wt/repo/build-release/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("backend")
subdirs("core")
subdirs("data")
subdirs("models")
subdirs("presentation")
subdirs("realtime")
subdirs("repository")
subdirs("services")
subdirs("utils")
