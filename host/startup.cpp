/*
 * Drives the platform through start-up in a fixed order and turns the outcome into an exit code.
 */
#include "startup.h"

#include "host_platform.h"

int runHost(HostPlatform& platform) {
  // The debugger is asked about only when no parent console could be joined.
  if (!platform.attachParentConsole() && platform.debuggerPresent()) platform.openDebuggerConsole();
  platform.initialiseCom();
  const std::vector<std::string> arguments = platform.arguments();
  if (!platform.loadApplication() || !platform.openWindow(MainWindowRequest{})) return kHostExitFailure;
  platform.quitWhenClosed();
  if (platform.runApplication(arguments) != 0) return kHostExitFailure;
  platform.uninitialiseCom();
  return kHostExitSuccess;
}
