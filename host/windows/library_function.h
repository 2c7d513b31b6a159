#pragma once

#include <windows.h>

// A function exported by `library`, as the type the caller declares for it; null when it is not exported.
template <typename Function>
Function libraryFunction(HMODULE library, const char* name) {
  // Through void*: FARPROC has no parameters, and a direct cast to another function type draws a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
