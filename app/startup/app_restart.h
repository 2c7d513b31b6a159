#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>

#include "app_export.h"
#include "presentation/frame/zelmora_app.h"

class Navigator;

inline constexpr std::chrono::milliseconds kRestartPause{300};

// Signs the user out from the interface and returns to a clean start without ending the process: closes the open
// dialogs, snackbars and sheets and the screens above the root, shows the logout screen, signs out, renews the
// screen controllers, pauses kRestartPause and hands back to the root view's choice (the login screen). It does not
// run the start-up steps again. Every step is guarded: it always ends with the services marked ready.
APP_EXPORT QCoro::Task<void> restartApp(Navigator* navigator, std::function<QCoro::Task<void>()> signOut);

// The root view's ways out of a session: the restart above around `signOut` and around `signOutKeepingLocalData`,
// and `signOut` alone.
APP_EXPORT SessionExits sessionExits(Navigator* navigator, std::function<QCoro::Task<void>()> signOut,
                                     std::function<QCoro::Task<void>()> signOutKeepingLocalData);
