bench/bench_zz_probe_autogen/timestamp: \
  /work/wt/repo/bench/CMakeLists.txt \
  /work/wt/repo/bench/zz_probe.cpp \
  /usr/bin/cmake
