bench/bench_local_repository_autogen/timestamp: \
  /work/wt/repo/bench/CMakeLists.txt \
  /work/wt/repo/bench/local_repository.cpp \
  /usr/bin/cmake
