#pragma once

#include <windows.h>

#include <string>

#include "window_geometry.h"

// A top-level window that follows the monitor's DPI and the user's light or dark title bar, routes its messages to
// the object and keeps one child window filling its client area. The window class is registered with the first
// window and unregistered when the last window object is gone.
class Win32Window {
 public:
  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window, hidden, at `origin` and `size` in logical pixels scaled to the DPI of the monitor nearest to
  // `origin`; an earlier window of this object is destroyed first. False when the window could not be created or
  // onWindowCreated refused it.
  bool openWindow(const std::wstring& title, WindowPoint origin, WindowSize size);
  // Shows the window; true when it was visible already.
  bool showHostWindow();
  // Destroys the window, if any, and unregisters the class once no window object is left.
  void teardown();
  // Makes `child` the content: a child of this window that fills the client area and has the keyboard focus.
  void embedChildView(HWND child);
  // Destroying the window then ends the thread's message loop.
  void quitWhenClosed(bool quit) { m_quitOnClose = quit; }

  HWND handle() const { return m_window; }
  HWND childContent() const { return m_child; }
  RECT clientArea() const;

 protected:
  virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool onWindowCreated() { return true; }
  virtual void onWindowDestroyed() {}

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void unregisterClassWhenUnused();

  static int s_windowCount;
  static bool s_classRegistered;

  bool m_quitOnClose = false;
  HWND m_window = nullptr;
  HWND m_child = nullptr;
};
