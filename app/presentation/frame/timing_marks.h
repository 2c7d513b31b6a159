#pragma once

#include "app_export.h"

// The program's own timing marks, for the benchmark that starts the real program as a cashier meets it. With the
// environment variable ZELMORA_TIMING_MARKS set (a release build included), each mark prints one line to the
// standard error: "[timing] <name>: <milliseconds since the process started> ms, <resident memory> KiB". Without it a
// mark costs one test of a flag.
APP_EXPORT bool timingMarksOn();

// Marks `name` now.
APP_EXPORT void markTime(const char* name);

// Marks `name` when the window next shows a frame with what this thread has changed so far: the first frame swapped
// after the next synchronisation of the scene.
APP_EXPORT void markNextFrame(const char* name);
