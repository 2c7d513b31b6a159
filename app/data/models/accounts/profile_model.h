#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

// The profile of a store owner or staff member (backend table "profiles") as the staff screens use it. Staff carry
// the role "employee" and their owner's account id in ownerId.
struct APP_EXPORT ProfileModel {
  QString id;
  std::optional<QString> email;
  std::optional<QString> shopName;
  std::optional<QString> fullName;
  std::optional<QString> phone;
  std::optional<QString> address;
  std::optional<QString> taxNumber;
  std::optional<QString> crNumber;
  bool taxEnabled = false;
  bool crEnabled = false;
  std::optional<QString> logoUrl;
  QString role = QStringLiteral("user");
  std::optional<QString> ownerId;
  std::optional<DateTime> updatedAt;
  // Trimmed and upper-cased; read from the top level or from the permissions, written into the permissions only.
  std::optional<QString> invoicePrefix;
  QJsonObject permissions;
  QStringList deletedNotifications;  // ids of the notifications the user dismissed
  std::optional<DateTime> lastActiveAt;

  static ProfileModel fromMap(const QJsonObject& map);
  QJsonObject toMap() const;
};
