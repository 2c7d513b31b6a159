#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"

class BackendClient;

// A store's staff logins, made, changed and removed by the backend's staff procedures, which take the store from the
// caller's token: a staff member of another store, or of none, is refused there whatever is sent. Each operation
// returns none on success or the Arabic message to show. The caller (AuthService) checks the caller's own rights
// first.
class APP_EXPORT StaffAccounts {
 public:
  explicit StaffAccounts(BackendClient& backend);

  // `permissions`: permission key -> bool. A non-blank prefix is kept trimmed and upper-cased both inside the
  // permissions (as "invoice_prefix") and in the row's own column.
  QCoro::Task<std::optional<QString>> create(QString email, QString fullName, QString invoicePrefix, QString password,
                                             QJsonObject permissions, QString ownerId);
  // No `newPassword` keeps the current one; a blank prefix removes it from both places.
  QCoro::Task<std::optional<QString>> update(QString staffId, QString fullName, QString invoicePrefix,
                                             std::optional<QString> newPassword, QJsonObject permissions);
  QCoro::Task<std::optional<QString>> remove(QString staffId, QString ownerId);

 private:
  // The prefix column of the staff member's row; best effort, as the procedures already store it in the
  // permissions, where the profile reader finds it.
  QCoro::Task<void> storePrefix(QString staffId, QString prefix);

  BackendClient& m_backend;
};
