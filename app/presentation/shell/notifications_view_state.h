#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "presentation/shell/notifications_controller.h"

// The inbox screen's side of the notifications: while it is built the controller shows no banner, and each opening
// stores the read mark (the badge goes to 0, the new cards keep their dot).
class APP_EXPORT NotificationsViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(NotificationsController* controller READ controller CONSTANT)

 public:
  // With the registered controller.
  explicit NotificationsViewState(QObject* parent = nullptr);
  NotificationsViewState(NotificationsController* controller, QObject* parent = nullptr);
  ~NotificationsViewState() override;

  NotificationsController* controller() const { return m_controller; }

  // The screen has shown its first frame.
  Q_INVOKABLE void opened();

 private:
  QPointer<NotificationsController> m_controller;
};
