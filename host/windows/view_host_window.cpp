/*
 * Connects the native window to the application through the m_host table. The constructor fills in
 * the host's callbacks, and opening the window adds its handle. Messages then go to the
 * application's callbacks before the base class, until releaseApplicationView detaches the view
 * and clears the application's entries.
 */
#include "view_host_window.h"

ViewHostWindow::ViewHostWindow() {
  m_host.hostContext = this;
  // A lambda without captures converts to a plain function pointer, so the object travels as the
  // context argument.
  m_host.windowCreated = [](void* context, uintptr_t view) {
    static_cast<ViewHostWindow*>(context)->embedChildView(reinterpret_cast<HWND>(view));
  };
  m_host.firstFrame = [](void* context) { static_cast<ViewHostWindow*>(context)->showHostWindow(); };
}

ViewHostWindow::~ViewHostWindow() {
  // Needed here because the base destructor's teardown no longer reaches this class's
  // onWindowDestroyed.
  releaseApplicationView();
}

LRESULT ViewHostWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_host.windowMessage) {
    intptr_t result = 0;
    // A nonzero return means the application has handled the message, and its result is final.
    if (m_host.windowMessage(m_host.appContext, message, wParam, lParam, &result)) return result;
  }
  if (message == WM_FONTCHANGE && m_host.fontsChanged) m_host.fontsChanged(m_host.appContext);
  return Win32Window::handleMessage(window, message, wParam, lParam);
}

bool ViewHostWindow::onWindowCreated() {
  if (!Win32Window::onWindowCreated()) return false;
  m_host.window = reinterpret_cast<uintptr_t>(handle());
  return true;
}

void ViewHostWindow::onWindowDestroyed() {
  releaseApplicationView();
}

// The view leaves the window before Windows would destroy it with its parent: it belongs to the application,
// which closes it itself when its event loop ends.
void ViewHostWindow::releaseApplicationView() {
  // The application may have closed its view already, so the stored handle is checked first.
  if (HWND view = childContent(); view && IsWindow(view)) {
    ShowWindow(view, SW_HIDE);
    SetParent(view, HWND_MESSAGE);
  }
  m_host.window = 0;
  // Later messages of the dying window then skip the application and go straight to the base
  // class.
  m_host.windowMessage = nullptr;
  m_host.fontsChanged = nullptr;
  m_host.appContext = nullptr;
}
