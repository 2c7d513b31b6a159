#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

// A message published by the backend (table "app_notifications"), for every store or for the account it names.
struct APP_EXPORT AppNotificationModel {
  std::optional<QString> id;
  QString title;
  QString body;
  DateTime createdAt = DateTime::now();
  std::optional<QString> actionText;  // an optional action label and its link
  std::optional<QString> actionUrl;
  std::optional<QString> targetUserId;

  static AppNotificationModel fromMap(const QJsonObject& map);
};
