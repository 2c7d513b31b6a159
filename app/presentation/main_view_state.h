#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "app_export.h"

class MainController;
class NotificationsController;

// What the main view shows and does beyond its layout: the selected tab (MainController's), the unread count on the
// bell, the back action, the notifications screen and the theme switch. Each build of the view selects the dashboard
// again and starts an automatic update check.
class APP_EXPORT MainViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
  Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
  // The bell's badge: the unread count, empty when there is none.
  Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY unreadCountChanged)

 public:
  static inline const QString kNotificationsView = QStringLiteral("NotificationsView");
  static inline const QString kExitDialog = QStringLiteral("ExitConfirmationDialog");

  // Finds the main controller and registers the notifications controller unless one is registered.
  explicit MainViewState(QObject* parent = nullptr);

  void classBegin() override {}
  // The view is built: the dashboard is selected and an automatic update check starts when the update service is
  // registered.
  void componentComplete() override;

  int currentIndex() const;
  QVariantList tabs() const;
  int unreadCount() const;
  QString unreadBadge() const;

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
};
