#include "windows_platform.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "application_call.h"
#include "application_library.h"
#include "debugger_console.h"
#include "text_conversion.h"

// On Windows wchar_t is a UTF-16 unit, so the system's wide strings are read as char16_t text.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

bool WindowsPlatform::attachParentConsole() {
  return AttachConsole(ATTACH_PARENT_PROCESS);
}

bool WindowsPlatform::debuggerPresent() {
  return IsDebuggerPresent();
}

void WindowsPlatform::openDebuggerConsole() {
  ::openDebuggerConsole();
}

// Its result does not matter: a thread already in an apartment keeps it, and the program goes on either way.
void WindowsPlatform::initialiseCom() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void WindowsPlatform::uninitialiseCom() {
  CoUninitialize();
}

std::vector<std::string> WindowsPlatform::arguments() {
  int count = 0;
  wchar_t** elements = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result = entryPointArguments(count, reinterpret_cast<const char16_t* const*>(elements));
  LocalFree(elements);
  return result;
}

bool WindowsPlatform::loadApplication() {
  m_entry = loadApplicationEntry();
  return m_entry != nullptr;
}

bool WindowsPlatform::openWindow(const MainWindowRequest& request) {
  return m_window.openWindow(reinterpret_cast<const wchar_t*>(request.title), request.origin, request.size);
}

void WindowsPlatform::quitWhenClosed() {
  m_window.quitWhenClosed(true);
}

int WindowsPlatform::runApplication(const std::vector<std::string>& arguments) {
  return callApplication(m_entry, arguments, m_window.host());
}
