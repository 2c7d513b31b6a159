/*
 * Connects the main view to the application's controllers and services, which it finds through
 * ServiceLocator. Reads and tab changes are forwarded to the main and notifications controllers,
 * whose signals are relayed as this object's own. Both controllers are held weakly, so the getters
 * fall back to the dashboard tab and a count of zero once they are gone.
 */
#include "presentation/main_view_state.h"

#include <QCoreApplication>

#include "core/service_locator.h"
#include "presentation/controllers/main_controller.h"
#include "presentation/controllers/notifications_controller.h"
#include "presentation/navigator.h"
#include "presentation/view_files.h"
#include "services/settings/theme_service.h"
#include "services/updates/app_update_service.h"

// The main controller is only looked up, so it has to be registered before the view is built. A
// notifications controller made here is parented to the application, not to this object, so it
// outlives the view and the next build finds it registered.
MainViewState::MainViewState(QObject* parent)
    : QObject(parent),
      m_controller(ServiceLocator::find<MainController>()),
      m_notifications(ServiceLocator::isRegistered<NotificationsController>()
                          ? ServiceLocator::find<NotificationsController>()
                          : ServiceLocator::put(new NotificationsController(QCoreApplication::instance()))) {
  connect(m_controller, &MainController::currentIndexChanged, this, &MainViewState::currentIndexChanged);
  connect(m_notifications, &NotificationsController::unreadCountChanged, this, &MainViewState::unreadCountChanged);
}

void MainViewState::componentComplete() {
  if (m_controller) m_controller->reset();
  if (AppUpdateService* updates = ServiceLocator::findIfRegistered<AppUpdateService>()) updates->checkForUpdates();
}

int MainViewState::currentIndex() const {
  return m_controller ? m_controller->currentIndex() : MainController::kDashboardTab;
}

QVariantList MainViewState::tabs() const {
  return MainController::tabs();
}

int MainViewState::unreadCount() const {
  return m_notifications ? m_notifications->unreadCount() : 0;
}

// A count of 3 gives "3"; zero gives an empty string, not "0".
QString MainViewState::unreadBadge() const {
  const int count = unreadCount();
  return count > 0 ? QString::number(count) : QString();
}

void MainViewState::navigateTo(int index) {
  if (m_controller) m_controller->navigateTo(index);
}

void MainViewState::back() {
  // With the main controller gone currentIndex() reports the dashboard, so this asks about leaving
  // instead of navigating to nowhere.
  if (currentIndex() != MainController::kDashboardTab)
    navigateTo(MainController::kDashboardTab);
  else
    ServiceLocator::find<Navigator>()->showDialog(kExitDialog);
}

void MainViewState::openNotifications() {
  Navigator* navigator = ServiceLocator::find<Navigator>();
  // An empty URL means that no view file exists under that name, and the placeholder is pushed in
  // its place.
  if (!moduleViewUrl(kNotificationsView).isEmpty())
    navigator->pushScreen(kNotificationsView);
  else
    navigator->pushScreen(QStringLiteral("ScreenPlaceholder"),
                          {{QStringLiteral("name"), QStringLiteral("الإشعارات")}, {QStringLiteral("closable"), true}});
}

void MainViewState::switchTheme() {
  if (ThemeService* theme = ServiceLocator::findIfRegistered<ThemeService>()) theme->switchTheme();
}
