#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app_export.h"
#include "host_entry.h"

class QQuickWindow;
class QWindow;

// The desktop program that started the application: the command-line arguments it handed over, and on Windows the
// main window it owns, which the application's root window fills as a child. Without a host window (Linux) the
// root window is a window of its own. Registered with the ServiceLocator for as long as the application runs.
class APP_EXPORT HostConnection : public QObject {
  Q_OBJECT

 public:
  // `host` may be null; when set it must outlive this object.
  HostConnection(QStringList arguments, ZelmoraHost* host);
  ~HostConnection() override;

  // The arguments exactly as the program received them, without its path; options such as "-platform" included.
  const QStringList& arguments() const { return m_arguments; }

  // True when the host has a window for the root window to go into.
  bool hostsWindow() const;
  // Puts `window` into the host's window and shows it there, telling the host its native handle and, once drawn,
  // its first frame. Without a host window it only remembers the window, which shows itself.
  void attachWindow(QQuickWindow* window);
  // Restores the program's window when minimised and brings it in front of the others (a later start of the
  // program asked for it).
  void bringToFront();

 private:
  static int offerWindowMessage(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result);
  static void fontsChanged(void* context);
  void forwardToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);

  QStringList m_arguments;
  ZelmoraHost* m_host = nullptr;
  QPointer<QQuickWindow> m_window;
  QWindow* m_container = nullptr;
};
