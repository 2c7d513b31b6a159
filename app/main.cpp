/*
 * Creates the application object before the engine and window that depend on it, then runs the
 * event loop; a root window that fails to load ends the run with 1.
 */
#include "main.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "core/logging.h"
#include "presentation/root_window.h"

int zelmoraMain(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  installLogFormat();
  prepareAppearance();

  QQmlApplicationEngine engine;
  if (!loadRootWindow(engine)) return 1;
  return QGuiApplication::exec();
}
