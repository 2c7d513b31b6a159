#pragma once

class HostPlatform;

constexpr int kHostExitSuccess = 0;
constexpr int kHostExitFailure = 1;

// The program from start to end: console, COM, arguments, the application library, the main window, the event
// loop, then COM released. A library, window or application that cannot be set up ends the program with 1 at once,
// without releasing COM.
int runHost(HostPlatform& platform);
