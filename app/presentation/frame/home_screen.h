#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"

// The one screen under everything pushed over the root.
enum class HomeScreen { Splash, Logout, ResetPassword, Onboarding, AdminNotice, Main, SetupStore, Login };

// What the choice reads: the start-up flags, the session and the first-run setting.
struct HomeInputs {
  bool servicesReady = false;
  // The start-up steps have run: the splash only waits out its least time.
  bool stepsDone = false;
  bool isLoggingOut = false;
  bool isLoadingStore = false;
  bool isPasswordRecovery = false;
  bool isFirstRun = false;
  bool isLoggedIn = false;
  bool isAdmin = false;
  bool isEmployee = false;
  QJsonObject profile;
};

// The first rule that applies decides: the waiting screens while the services start or a sign-out runs, then a
// password recovery, the splash while a signed-in store's first pull runs, the first run, the login when nobody is
// signed in, and the signed-in account's screen by its role and store, which waits on the splash while its profile
// is still being read (so no screen shows that the profile would leave at once).
APP_EXPORT HomeScreen selectHomeScreen(const HomeInputs& inputs);

// The screen that follows the splash once its least time is out, made hidden behind it meanwhile so that the switch
// costs only the fade: the main view (the one slow to make) when the steps have run and the choice with the services
// ready would be it. None otherwise, and never a screen the choice might still leave.
APP_EXPORT std::optional<HomeScreen> upcomingHomeScreen(const HomeInputs& inputs);

// The name of the screen's QML file ("LoginView").
APP_EXPORT QString homeScreenView(HomeScreen screen);

// The logout screen's status line for the start-up status text: the first of the steps' words it contains names
// what is being closed.
APP_EXPORT QString logoutStatusLine(const QString& loadingStatus);
