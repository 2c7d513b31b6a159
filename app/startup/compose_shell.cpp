// The composition of the shell screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include <QCoreApplication>

#include "core/service_locator.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/shell/logout_confirmation.h"
#include "presentation/shell/main_view_state.h"
#include "presentation/shell/notifications_controller.h"
#include "presentation/shell/notifications_view_state.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/settings/theme_service.h"
#include "services/updates/app_update_service.h"

namespace {

// The session's notifications, started at the main view's first showing.
NotificationsController* registeredNotifications() {
  // Reuses the registered controller or makes and registers one, so later lookups find the same
  // object. A new one has the application as its parent, which lets it outlive the main view and
  // be deleted with the application.
  NotificationsController* notifications =
      ServiceLocator::isRegistered<NotificationsController>()
          ? ServiceLocator::find<NotificationsController>()
          : ServiceLocator::put(new NotificationsController(QCoreApplication::instance()));
  // Runs on every call, also for a controller found already registered, so start() has to tolerate
  // being called again when another main view is made.
  notifications->start();
  return notifications;
}

}  // namespace

// Looks up its three services once, at construction; any of them may be null afterwards.
LogoutConfirmation::LogoutConfirmation(QObject* parent)
    : QObject(parent),
      m_localDb(ServiceLocator::findIfRegistered<LocalDbService>()),
      m_navigator(ServiceLocator::findIfRegistered<Navigator>()),
      m_app(ServiceLocator::findIfRegistered<ZelmoraApp>()) {}

// The main controller is fetched with find, not findIfRegistered, so it is expected to be
// registered before the main view. Making this state also starts the notifications.
MainViewState::MainViewState(QObject* parent)
    : MainViewState(ServiceLocator::find<MainController>(), registeredNotifications(),
                    ServiceLocator::findIfRegistered<Navigator>(), ServiceLocator::findIfRegistered<AppUpdateService>(),
                    ServiceLocator::findIfRegistered<ThemeService>(), parent) {}

// The constructor registeredNotifications() uses. The services are matched to their fields by
// position.
NotificationsController::NotificationsController(QObject* parent)
    : NotificationsController(
          {ServiceLocator::findIfRegistered<BackendClient>(), ServiceLocator::findIfRegistered<AuthService>(),
           ServiceLocator::findIfRegistered<LinkOpener>(), ServiceLocator::findIfRegistered<Navigator>()},
          parent) {}

// Only finds the controller, without making or starting one, so it relies on the main view state
// having been made earlier.
NotificationsViewState::NotificationsViewState(QObject* parent)
    : NotificationsViewState(ServiceLocator::findIfRegistered<NotificationsController>(), parent) {}
