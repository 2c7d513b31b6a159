#pragma once

#include "host_platform.h"

// The start-up steps on Linux, where most of them have nothing to do: a program writes to the terminal that started
// it, there is no COM, the application library is linked in, and the application's root window is the main window.
class LinuxPlatform final : public HostPlatform {
 public:
  LinuxPlatform(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

  bool attachParentConsole() override { return true; }
  bool debuggerPresent() override { return false; }
  void openDebuggerConsole() override {}
  void initialiseCom() override {}
  void uninitialiseCom() override {}
  std::vector<std::string> arguments() override;
  bool loadApplication() override { return true; }
  bool openWindow(const MainWindowRequest&) override { return true; }
  void quitWhenClosed() override {}
  int runApplication(const std::vector<std::string>& arguments) override;

 private:
  int m_argc;
  char** m_argv;
};
