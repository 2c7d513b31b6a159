#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/accounts/app_notification_model.h"

// Who reads the notifications: the account, its store (the owner's id, also for staff), whether it is a platform
// administrator, when it was made and which notifications it hid.
struct APP_EXPORT NotificationReader {
  QString userId;
  QString storeId;
  bool isAdmin = false;
  std::optional<DateTime> registeredAt;  // none for an administrator
  QStringList hidden;
};

// Which notifications an account sees, which of them count as unread, and how their links and the fetch's bound
// are written.
class APP_EXPORT NotificationRules {
 public:
  static constexpr qint64 kFetchWindowSeconds = 30 * 24 * 60 * 60;

  // Not hidden; a targeted one addressed to the account or its store (or read by an administrator); a broadcast not
  // older than the account.
  static bool isVisible(const AppNotificationModel& notification, const NotificationReader& reader);
  // The rows the reader sees, in their order; a row that is no notification is skipped and counted in `skipped`.
  static QList<AppNotificationModel> visibleRows(const QJsonArray& rows, const NotificationReader& reader,
                                                 int* skipped = nullptr);
  // The account's creation as the session tells it (any ISO-8601 text), in UTC; none for an administrator or an
  // unreadable time.
  static std::optional<DateTime> registrationDate(bool isAdmin, const QString& createdAt);
  // What counts as read: up to the mark the inbox last stored, else up to the account's creation, else nothing.
  static DateTime readReference(const QString& lastReadAt, const std::optional<DateTime>& registeredAt);
  static bool isAfter(const AppNotificationModel& notification, const DateTime& reference);
  static int unreadCount(const QList<AppNotificationModel>& notifications, const DateTime& reference);
  // The earliest creation the fetch asks for, 30 days before `nowUtc`, as ISO-8601 UTC with "Z".
  static QString fetchBound(const QDateTime& nowUtc);
  // The action's link, given the secure web scheme when it has no web scheme of its own.
  static QUrl actionLink(const QString& link);
};
