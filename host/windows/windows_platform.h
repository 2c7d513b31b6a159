#pragma once

#include "host_platform.h"
#include "view_host_window.h"

// The start-up steps on Windows. The main window lives as long as this object, so it is destroyed after COM is
// released, when the program ends.
class WindowsPlatform final : public HostPlatform {
 public:
  bool attachParentConsole() override;
  bool debuggerPresent() override;
  void openDebuggerConsole() override;
  void initialiseCom() override;
  void uninitialiseCom() override;
  std::vector<std::string> arguments() override;
  bool loadApplication() override;
  bool openWindow(const MainWindowRequest& request) override;
  void quitWhenClosed() override;
  int runApplication(const std::vector<std::string>& arguments) override;

 private:
  ViewHostWindow m_window;
  ZelmoraHostMainFunction m_entry = nullptr;
};
