// The composition of the frame: the QML singletons every screen stands on, one instance for the process, created by
// the first engine that asks when start-up registered none (a test's engine, a lone screen).

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>

#include "core/service_locator.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"

Navigator* Navigator::create(QQmlEngine*, QJSEngine*) {
  Navigator* navigator = ServiceLocator::isRegistered<Navigator>()
                             ? ServiceLocator::find<Navigator>()
                             : ServiceLocator::put(new Navigator(QCoreApplication::instance()));
  QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
  return navigator;
}

ZelmoraApp* ZelmoraApp::create(QQmlEngine*, QJSEngine*) {
  if (!ServiceLocator::isRegistered<ZelmoraApp>()) {
    const std::function<QCoro::Task<void>()> nothing = []() -> QCoro::Task<void> { co_return; };
    ServiceLocator::put(new ZelmoraApp({nothing, nothing, nothing}, QCoreApplication::instance()));
  }
  ZelmoraApp* app = ServiceLocator::find<ZelmoraApp>();
  QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
  return app;
}
