/*
 * Drives a restart inside the running process. Open routes go first, then the shared StartupState
 * is switched to logging out before the sign-out is awaited; the controllers are renewed next, and
 * both flags are switched back only after the pause.
 */
#include "startup/app_restart.h"

#include <QPointer>

#include "core/clock.h"
#include "core/logging.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/startup_state.h"
#include "startup/screen_controllers.h"

namespace {
const QString kCleansing = QStringLiteral("جاري التطهير الأمني وتأمين الجلسة...");

void closeOpenRoutes(Navigator& navigator) {
  while (navigator.isDialogOpen()) navigator.closeRoute(navigator.topRoute());
  if (navigator.hasSnackbar()) navigator.closeAllSnackbars();
  while (navigator.isBottomSheetOpen()) navigator.closeRoute(navigator.topRoute());
  navigator.popToRoot();
}
}  // namespace

QCoro::Task<void> restartApp(Navigator* navigator, std::function<QCoro::Task<void>()> signOut) {
  // A null navigator skips only the closing of routes; the sign-out still runs.
  if (QPointer<Navigator> guard(navigator); guard) closeOpenRoutes(*guard);

  StartupState& state = StartupState::instance();
  state.setLoggingOut(true);
  state.setServicesReady(false);
  state.setLoadingStatus(kCleansing);

  try {
    // A std::exception from the sign-out is logged and goes no further, so the controllers are
    // still renewed and the flags restored.
    co_await signOut();
  } catch (const std::exception& error) {
    qCWarning(lcStartup).noquote() << "[AppRestart]"
                                   << "Logout error during restart:" << error.what();
  }
  try {
    renewScreenControllers();
  } catch (const std::exception& error) {
    qCWarning(lcStartup).noquote() << "[AppRestart]"
                                   << "Controller reset error during restart:" << error.what();
  }
  co_await Clock::sleep(kRestartPause);
  state.setLoggingOut(false);
  state.setServicesReady(true);
}

SessionExits sessionExits(Navigator* navigator, std::function<QCoro::Task<void>()> signOut,
                          std::function<QCoro::Task<void>()> signOutKeepingLocalData) {
  // The lambdas are not coroutines themselves: restartApp copies its arguments into its own frame,
  // so a running task does not depend on them.
  return {[navigator, signOut] { return restartApp(navigator, signOut); },
          [navigator, signOutKeepingLocalData] { return restartApp(navigator, signOutKeepingLocalData); }, signOut};
}
