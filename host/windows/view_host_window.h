#pragma once

#include "host_entry.h"
#include "win32_window.h"

// The main window, which the application's view fills. The application reaches it through the ZelmoraHost table:
// it reports its view (embedded here) and its first frame (the window is shown only then), and gets every message
// of this window first.
class ViewHostWindow : public Win32Window {
 public:
  ViewHostWindow();
  ~ViewHostWindow() override;

  // The table handed to the application; it is filled in with the window once openWindow succeeded.
  ZelmoraHost* host() { return &m_host; }

 protected:
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool onWindowCreated() override;
  void onWindowDestroyed() override;

 private:
  void releaseApplicationView();

  ZelmoraHost m_host{};
};
