#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "app_export.h"
#include "presentation/shell/notifications_controller.h"

class AppUpdateService;
class MainController;
class Navigator;
class ThemeService;

// What the main view shows and does beyond its layout: the selected tab (MainController's), the unread count on the
// bell, the back action, the notifications screen and the theme switch. Each build of the view selects the dashboard
// again and starts an automatic update check; while it stands, the program's window becoming active checks again when
// the last check is an hour old (AppUpdateService::checkAgainWhenDue).
class APP_EXPORT MainViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
  // MainController's tabs, each with `built` (whether its screen exists) and `source` (the screen's file, or the
  // placeholder while it is not built), so that the view needs no file's path.
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
  Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
  // The bell's badge: the unread count, empty when there is none.
  Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY unreadCountChanged)
  // The banner of a notification that arrived while the inbox was closed.
  Q_PROPERTY(NotificationsController* notifications READ notifications CONSTANT)

 public:
  static inline const QString kNotificationsView = QStringLiteral("NotificationsView");
  static inline const QString kExitDialog = QStringLiteral("ExitConfirmationDialog");

  // As QML makes it: the registered services; the notifications controller is registered now unless one is, and
  // started.
  explicit MainViewState(QObject* parent = nullptr);
  // `updates` and `theme` may be null: no update check, no theme switch.
  MainViewState(MainController* controller, NotificationsController* notifications, Navigator* navigator,
                AppUpdateService* updates, ThemeService* theme, QObject* parent = nullptr);

  void classBegin() override {}
  // The view is built: the dashboard is selected and an automatic update check starts when the update service is
  // registered.
  void componentComplete() override;

  int currentIndex() const;
  QVariantList tabs() const;
  int unreadCount() const;
  QString unreadBadge() const;
  NotificationsController* notifications() const { return m_notifications; }

  Q_INVOKABLE void navigateTo(int index);
  // Another tab than the dashboard goes back to the dashboard; on the dashboard the exit confirmation opens.
  Q_INVOKABLE void back();
  // The notifications screen over the main view (a placeholder with its title while it is not built).
  Q_INVOKABLE void openNotifications();
  Q_INVOKABLE void switchTheme();

 signals:
  void currentIndexChanged();
  void unreadCountChanged();

 private:
  QPointer<MainController> m_controller;
  QPointer<NotificationsController> m_notifications;
  QPointer<Navigator> m_navigator;
  QPointer<AppUpdateService> m_updates;
  QPointer<ThemeService> m_theme;
};
