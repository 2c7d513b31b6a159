#pragma once

// How the desktop program (the host) and the application library meet: one C function, found by name, and a table
// of calls in both directions. Plain C without Qt, so the Win32 host, built by another compiler, shares it.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZelmoraHost {
  // Filled in by the host.
  void* hostContext;
  // The host's top-level window (an HWND) that the application's view goes into; 0 when the host has none and the
  // application shows a window of its own.
  uintptr_t window;
  // The view exists as a child of `window`: the host makes it fill the window and gives it the keyboard focus.
  void (*windowCreated)(void* hostContext, uintptr_t view);
  // The view has drawn its first frame: the host shows its window.
  void (*firstFrame)(void* hostContext);

  // Filled in by the application before it calls windowCreated; either may stay null.
  void* appContext;
  // Every message of the host's window is offered here first; nonzero when the application handled it, with the
  // answer in *result.
  int (*windowMessage)(void* appContext, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result);
  // The fonts installed in the system changed.
  void (*fontsChanged)(void* appContext);
} ZelmoraHost;

// Runs the application with its command-line arguments (UTF-8, without the program path) until its event loop
// ends. Returns 0 after a normal end and nonzero when the application could not start. `host` may be null.
int zelmoraHostMain(int argc, const char* const* argv, ZelmoraHost* host);

typedef int (*ZelmoraHostMainFunction)(int argc, const char* const* argv, ZelmoraHost* host);
#define ZELMORA_HOST_MAIN_NAME "zelmoraHostMain"

#ifdef __cplusplus
}
#endif
