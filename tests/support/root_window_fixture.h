#pragma once

#include <dlfcn.h>

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QtTest>

#include "presentation/frame/root_window.h"

// The application's root window as the program opens it, with every QML warning collected, for screens and dialogs
// shown over it.
class RootWindowFixture {
 public:
  // False when the window could not be created or shown.
  bool open() {
    keepGlDriverLoaded();
    prepareAppearance();
    QObject::connect(&m_engine, &QQmlEngine::warnings, &m_engine, [this](const QList<QQmlError>& errors) {
      for (const QQmlError& error : errors) m_warnings << error.toString();
    });
    if (!loadRootWindow(m_engine)) return false;
    m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
    return m_window && QTest::qWaitForWindowExposed(m_window);
  }

  QQmlApplicationEngine& engine() { return m_engine; }
  QQuickWindow* window() const { return m_window; }
  // The warnings since the last call.
  QStringList takeWarnings() { return std::exchange(m_warnings, {}); }

  // Mesa's GL driver is unloaded at exit, after which LeakSanitizer could not name the allocations its LLVM keeps
  // (tests/lsan.supp); loaded first and never unloaded, it stays named.
  static void keepGlDriverLoaded() { dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE); }

 private:
  QQmlApplicationEngine m_engine;
  QQuickWindow* m_window = nullptr;
  QStringList m_warnings;
};

// A window's swapped frames, counted on this thread: the render thread's signal comes queued, and the counter's
// connection ends with it. Made after the window, it goes before the window does, while the render thread may still
// be drawing.
class FrameCounter : public QObject {
 public:
  explicit FrameCounter(QQuickWindow* window) {
    connect(window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; });
  }
  int frames() const { return m_frames; }

 private:
  int m_frames = 0;
};
