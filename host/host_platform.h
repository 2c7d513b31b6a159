#pragma once

#include <string>
#include <vector>

#include "window_geometry.h"

// The main window's title and place in logical pixels; the platform scales them to the monitor.
struct MainWindowRequest {
  const char16_t* title = u"Zelmora Pro";
  WindowPoint origin{10, 10};
  WindowSize size{1280, 720};
};

// What the host asks of the operating system, one call per start-up step, so the order of the steps is stated once
// (runHost) for every system and can be checked against a recording platform.
class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  // Joins the console of the process that started the program; false when there is none.
  virtual bool attachParentConsole() = 0;
  virtual bool debuggerPresent() = 0;
  // A console of its own for standard output and error, for a program run under a debugger.
  virtual void openDebuggerConsole() = 0;
  // The main thread as a single-threaded COM apartment, for the toolkit and the platform services it calls.
  virtual void initialiseCom() = 0;
  virtual void uninitialiseCom() = 0;
  // The command-line arguments without the program path, as UTF-8.
  virtual std::vector<std::string> arguments() = 0;
  // Finds the application library and its entry point; false when either is missing.
  virtual bool loadApplication() = 0;
  // Creates the main window, hidden until the application's first frame; false when it cannot be created.
  virtual bool openWindow(const MainWindowRequest& request) = 0;
  // Closing the main window ends the application's event loop.
  virtual void quitWhenClosed() = 0;
  // Runs the application until its event loop ends: 0 after a normal end, otherwise it could not start.
  virtual int runApplication(const std::vector<std::string>& arguments) = 0;
};
