/*
 * Wraps the command line in a LinuxPlatform and returns runHost's result as the exit code.
 */
#include "linux_platform.h"
#include "startup.h"

int main(int argc, char* argv[]) {
  LinuxPlatform platform(argc, argv);
  return runHost(platform);
}
