/*
 * Joins the main view to the objects that do its work and holds no tab or count of its own.
 * Requests such as navigateTo() go out to the controllers, and their change signals, forwarded by
 * the constructor, make the view read the values again. Each service is held by a QPointer and
 * tested at each use, so a missing one turns its action into nothing or its value into a default.
 */
#include "presentation/shell/main_view_state.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/view_files.h"
#include "presentation/shell/notifications_controller.h"
#include "services/settings/theme_service.h"
#include "services/updates/app_update_service.h"

MainViewState::MainViewState(MainController* controller, NotificationsController* notifications, Navigator* navigator,
                             AppUpdateService* updates, ThemeService* theme, QObject* parent)
    : QObject(parent),
      m_controller(controller),
      m_notifications(notifications),
      m_navigator(navigator),
      m_updates(updates),
      m_theme(theme) {
  connect(m_controller, &MainController::currentIndexChanged, this, &MainViewState::currentIndexChanged);
  connect(m_notifications, &NotificationsController::unreadCountChanged, this, &MainViewState::unreadCountChanged);
  // A till may run for days: its window coming to the front asks for releases again (the service keeps it hourly).
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // Other application states are ignored, and the service is tested when the signal arrives, as
    // it may have gone since construction.
    if (state == Qt::ApplicationActive && m_updates)
      detach(m_updates->checkAgainWhenDue(), lcUpdates(), QStringLiteral("The update check on activation"));
  });
}

void MainViewState::componentComplete() {
  if (m_controller) m_controller->reset();
  if (m_updates) detach(m_updates->checkForUpdates(), lcUpdates(), QStringLiteral("The automatic update check"));
}

int MainViewState::currentIndex() const {
  // Without a controller the dashboard counts as selected, so back() then leads to the exit
  // dialog.
  return m_controller ? m_controller->currentIndex() : MainController::kDashboardTab;
}

QVariantList MainViewState::tabs() const {
  QVariantList tabs;
  for (const QVariant& entry : MainController::tabs()) {
    // A copy is extended, leaving the controller's own entry as it was. A view with no module file
    // gets `built` false and the placeholder's address as `source`.
    QVariantMap tab = entry.toMap();
    const QString view = tab.value(QStringLiteral("view")).toString();
    tab.insert(QStringLiteral("built"), !moduleViewUrl(view).isEmpty());
    tab.insert(QStringLiteral("source"), screenOrPlaceholderUrl(view));
    tabs << tab;
  }
  return tabs;
}

int MainViewState::unreadCount() const {
  return m_notifications ? m_notifications->unreadCount() : 0;
}

QString MainViewState::unreadBadge() const {
  const int count = unreadCount();
  // A count of 3 gives "3"; 0 gives an empty string, not "0".
  return count > 0 ? QString::number(count) : QString();
}

void MainViewState::navigateTo(int index) {
  if (m_controller) m_controller->navigateTo(index);
}

void MainViewState::back() {
  // From any other tab the first call selects the dashboard and the next one asks about leaving.
  if (currentIndex() != MainController::kDashboardTab)
    navigateTo(MainController::kDashboardTab);
  else if (m_navigator)
    m_navigator->showDialog(kExitDialog);
}

void MainViewState::openNotifications() {
  if (m_navigator) m_navigator->pushScreenOrPlaceholder(kNotificationsView, QStringLiteral("الإشعارات"));
}

void MainViewState::switchTheme() {
  if (m_theme) m_theme->switchTheme();
}
