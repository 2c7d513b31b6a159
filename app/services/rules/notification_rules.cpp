/*
 * Decides which notifications a reader sees and which of them are unread. Raw rows are parsed and
 * filtered by visibility, and the unread count then compares creation times with a reference taken
 * from the last read mark or the registration date. Times are brought to UTC before they are
 * compared.
 */
#include "services/rules/notification_rules.h"

#include <algorithm>

#include "core/errors.h"

bool NotificationRules::isVisible(const AppNotificationModel& notification, const NotificationReader& reader) {
  if (notification.id && reader.hidden.contains(*notification.id)) return false;
  const QString target = notification.targetUserId.value_or(QString());
  // A targeted notification is decided by its addressee alone, so it is seen even when it is older
  // than the account.
  if (!target.isEmpty())
    return reader.isAdmin || target == reader.userId || (!reader.storeId.isEmpty() && target == reader.storeId);
  return !reader.registeredAt || notification.createdAt.toUtc() >= *reader.registeredAt;
}

QList<AppNotificationModel> NotificationRules::visibleRows(const QJsonArray& rows, const NotificationReader& reader,
                                                           int* skipped) {
  QList<AppNotificationModel> visible;
  int unreadable = 0;
  for (const QJsonValue& row : rows) {
    // The try sits inside the loop so that one unreadable row costs only itself. Rows that parse
    // but are not visible are dropped without being counted as unreadable.
    try {
      if (!row.isObject()) throw AppError(QStringLiteral("not a row"));
      AppNotificationModel notification = AppNotificationModel::fromMap(row.toObject());
      if (isVisible(notification, reader)) visible << std::move(notification);
    } catch (const std::exception&) {
      ++unreadable;
    }
  }
  if (skipped) *skipped = unreadable;
  return visible;
}

std::optional<DateTime> NotificationRules::registrationDate(bool isAdmin, const QString& createdAt) {
  if (isAdmin || createdAt.isEmpty()) return std::nullopt;
  const std::optional<DateTime> parsed = DateTime::parse(createdAt);
  if (!parsed) return std::nullopt;
  return parsed->toUtc();
}

DateTime NotificationRules::readReference(const QString& lastReadAt, const std::optional<DateTime>& registeredAt) {
  // A mark that cannot be parsed falls through to the registration date, and without one to the
  // epoch, which leaves everything created after 1970 unread.
  if (const std::optional<DateTime> mark = DateTime::parse(lastReadAt)) return mark->toUtc();
  if (registeredAt) return *registeredAt;
  return DateTime::fromMicroseconds(0, true);
}

bool NotificationRules::isAfter(const AppNotificationModel& notification, const DateTime& reference) {
  // The comparison is strict, so a notification created exactly at the mark counts as read.
  return notification.createdAt.toUtc() > reference;
}

int NotificationRules::unreadCount(const QList<AppNotificationModel>& notifications, const DateTime& reference) {
  return int(std::count_if(notifications.begin(), notifications.end(),
                           [&reference](const AppNotificationModel& n) { return isAfter(n, reference); }));
}

QString NotificationRules::fetchBound(const QDateTime& nowUtc) {
  return DateTime::fromQDateTime(nowUtc.toUTC().addSecs(-kFetchWindowSeconds)).toUtc().toIsoString();
}

QUrl NotificationRules::actionLink(const QString& link) {
  const QString trimmed = link.trimmed();
  const bool hasScheme = trimmed.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                         trimmed.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
  return QUrl(hasScheme ? trimmed : QStringLiteral("https://") + trimmed);
}
