#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// One row of the cash box (document "vault_transactions"), and, when it names a person, one row of that person's
// account. The amount is signed: money into the cash box positive, out negative.
struct APP_EXPORT VaultTransactionModel {
  std::optional<QString> id;
  QString title;
  double amount = 0;
  DateTime date = DateTime::now();
  QString type = QStringLiteral("deposit");
  std::optional<QString> notes;  // often the id of the invoice or expense the row belongs to
  std::optional<QString> personId;
  std::optional<DateTime> updatedAt;
  bool isDeleted = false;
  std::optional<QString> createdBy;
  std::optional<QString> createdByName;
  std::optional<double> previousBalance;  // the person's balance before and after this row
  std::optional<double> balanceAfter;
  // The sale or purchase whose payment or refund the row records; rows written before it existed have none.
  std::optional<QString> invoiceId;

  static VaultTransactionModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static VaultTransactionModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;

  // "#" and the first 8 characters of the id without hyphens, in capitals; "#---" without an id.
  QString displayVoucherNumber() const;
};
