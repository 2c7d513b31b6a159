// Starts a throwaway backend and then dies as a crashing test would, without stopping it. Prints the backend's folder
// and port first, for the script that checks what is left behind.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "local_backend_fixture.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  LocalBackendFixture backend;
  if (!backend.start()) {
    std::fprintf(stderr, "%s\n", qPrintable(backend.error()));
    return 2;
  }
  std::printf("%s %s\n", qPrintable(backend.dataDir()), qPrintable(backend.url()));
  std::fflush(stdout);
  std::abort();
}
