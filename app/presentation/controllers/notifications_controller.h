#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>

#include "app_export.h"

// The notifications' controller, registered by the main view at its first showing and kept until the process ends.
// Until the inbox is built it holds only the count of unread notifications, which the shell's bell shows.
class APP_EXPORT NotificationsController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The notifications controller is looked up, never made in QML")
  Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)

 public:
  using QObject::QObject;

  int unreadCount() const { return m_unreadCount; }
  void setUnreadCount(int count) {
    if (count == m_unreadCount) return;
    m_unreadCount = count;
    emit unreadCountChanged();
  }

 signals:
  void unreadCountChanged();

 private:
  int m_unreadCount = 0;
};
