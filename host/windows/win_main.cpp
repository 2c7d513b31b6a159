#include <windows.h>

#include "startup.h"
#include "windows_platform.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Libraries load only from the program's folder and System32, never from the working folder or the PATH.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  WindowsPlatform platform;
  return runHost(platform);
}
