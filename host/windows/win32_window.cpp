/*
 * Creates and runs one native window per object. CreateWindowExW carries the object pointer to
 * windowProcedure, which stores it in the window at WM_NCCREATE and from then on passes messages
 * to the virtual handleMessage. The child's handle is kept so that resizing and activation can be
 * passed on to it. The window count and the registration flag are shared by all objects without a
 * lock.
 */
#include "win32_window.h"

#include <shellscalingapi.h>

#include "library_function.h"
#include "title_bar.h"

namespace {

constexpr const wchar_t* kWindowClassName = L"HOST_RUNNER_WIN32_WINDOW";
constexpr int kProgramIcon = 101;

// Scales the title bar and borders with the DPI too. Found at run time: it exists only on Windows 10 1607 and later.
void enableNonClientDpiScaling(HWND window) {
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (!user32) return;
  // Where the function is not exported, the window simply goes without this scaling.
  if (auto enable = libraryFunction<BOOL(WINAPI*)(HWND)>(user32, "EnableNonClientDpiScaling")) enable(window);
  FreeLibrary(user32);
}

unsigned monitorDpi(WindowPoint origin) {
  HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
  UINT dpiX = USER_DEFAULT_SCREEN_DPI;
  UINT dpiY = USER_DEFAULT_SCREEN_DPI;
  // If the query fails, 96 dpi is assumed, which leaves logical pixels unscaled.
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) return USER_DEFAULT_SCREEN_DPI;
  return dpiX;
}

}  // namespace

// Counts objects, not open windows: an object counts from construction, even before openWindow.
int Win32Window::s_windowCount = 0;
bool Win32Window::s_classRegistered = false;

Win32Window::Win32Window() {
  ++s_windowCount;
}

Win32Window::~Win32Window() {
  // The count drops before teardown, so the last object already sees zero there.
  --s_windowCount;
  teardown();
}

bool Win32Window::openWindow(const std::wstring& title, WindowPoint origin, WindowSize size) {
  teardown();
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (!s_classRegistered) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(kProgramIcon));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    s_classRegistered = RegisterClassW(&windowClass) != 0;
  }

  const WindowRect rect = scaledWindowRect(origin, size, monitorDpi(origin));
  // The last argument comes back in WM_NCCREATE as lpCreateParams, which is how the window finds
  // its object.
  HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, rect.x, rect.y, rect.width,
                                rect.height, nullptr, nullptr, module, this);
  if (!window) return false;
  applyTitleBarTheme(window);
  // A refusal does not destroy the window here; it stays until teardown or the next openWindow.
  return onWindowCreated();
}

bool Win32Window::showHostWindow() {
  return ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::teardown() {
  // Runs while the window still exists, so a derived class can take its child out first. It is
  // also called when no window was ever opened, and again from WM_DESTROY, so overrides have to
  // bear repeated calls.
  onWindowDestroyed();
  if (m_window) {
    DestroyWindow(m_window);
    m_window = nullptr;
  }
  unregisterClassWhenUnused();
}

void Win32Window::embedChildView(HWND child) {
  m_child = child;
  // The child has to belong to this window before it is moved, because its position is then
  // relative to the client area.
  SetParent(child, m_window);
  const RECT frame = clientArea();
  MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  SetFocus(child);
}

RECT Win32Window::clientArea() const {
  RECT frame{};
  GetClientRect(m_window, &frame);
  return frame;
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The handle is cleared first, so nothing called from here on uses a window that is going
      // away.
      m_window = nullptr;
      onWindowDestroyed();
      // Cleared only after onWindowDestroyed, which may still need the child's handle.
      m_child = nullptr;
      unregisterClassWhenUnused();
      if (m_quitOnClose) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      // Windows suggests a rectangle that suits the new DPI; taking it also leads to WM_SIZE,
      // which resizes the child.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (m_child) {
        RECT frame{};
        GetClientRect(window, &frame);
        MoveWindow(m_child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
      }
      return 0;
    case WM_ACTIVATE:
      if (m_child) SetFocus(m_child);
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      applyTitleBarTheme(window);
      return 0;
  }
  // The handle of the message, not m_window: messages still arrive after WM_DESTROY cleared it.
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    enableNonClientDpiScaling(window);
    // Set here because CreateWindowExW has not returned yet, and further creation messages already
    // reach handleMessage.
    self->m_window = window;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
    return self->handleMessage(window, message, wParam, lParam);
  // Messages that arrive before WM_NCCREATE have no object yet and get the default handling.
  return DefWindowProcW(window, message, wParam, lParam);
}

void Win32Window::unregisterClassWhenUnused() {
  // Does nothing while any window object exists, even one whose window is closed, so that object
  // can open a window again without registering the class anew.
  if (s_windowCount != 0 || !s_classRegistered) return;
  UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
  s_classRegistered = false;
}
