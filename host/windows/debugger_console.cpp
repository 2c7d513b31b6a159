/*
 * Opens a new console and reopens the C output streams on it, then ties the C++ streams to them
 * again.
 */
#include "debugger_console.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <ios>

void openDebuggerConsole() {
  if (!AllocConsole()) return;
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
}
