#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

#include "app_export.h"
#include "core/clock.h"
#include "core/service_locator.h"

// One step of the slow part of start-up, which runs after the first frame while the splash shows `status`.
// A timed step (with a fallback) gets kStepBudget: when its work fails or overruns, the fallback stands in and
// start-up goes on while the work finishes in the background. A step without a fallback is an untimed action.
struct StartupStep {
  QString status;
  std::function<QCoro::Task<void>()> work;
  std::function<void()> fallback;
};

inline constexpr std::chrono::seconds kStepBudget{10};
inline constexpr std::chrono::seconds kMinimumSplash{2};

// Registers `instance` under T unless T is registered; the registered one is returned and a different `instance`
// deleted.
template <typename T>
T* registerUnlessRegistered(T* instance) {
  if (!ServiceLocator::isRegistered<T>()) return ServiceLocator::put<T>(instance);
  T* registered = ServiceLocator::find<T>();
  if (instance != registered) delete instance;
  return registered;
}

// The timed step of service T: `init` yields the service (and registers it when it makes a new one); when it fails
// or overruns, `fallback`'s instance is registered unless T already is.
template <typename T>
StartupStep initService(QString name, std::function<QCoro::Task<T*>()> init, std::function<T*()> fallback) {
  return {std::move(name), [init]() -> QCoro::Task<void> { co_await init(); },
          [fallback] { registerUnlessRegistered<T>(fallback()); }};
}

// Runs `steps` in order, each awaited, then keeps the splash until kMinimumSplash has passed since `since` (the first
// frame's moment; the start when not told); whatever happens, ends by marking the services ready. Never fails.
APP_EXPORT QCoro::Task<void> initializeServices(QList<StartupStep> steps, QDateTime since = Clock::now());
