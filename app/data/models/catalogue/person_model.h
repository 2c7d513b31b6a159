#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;
// The fields a person's edit sheet changes; a field left unset keeps the stored value, a blank address clears it.
struct APP_EXPORT PersonChanges {
  std::optional<QString> name;
  std::optional<QString> phone;
  std::optional<QString> address;

  bool isEmpty() const { return !name && !phone && !address; }
};

// A customer or a supplier (document "persons"). For a customer the balance is what the customer owes the store;
// for a supplier, what the store owes the supplier.
struct APP_EXPORT PersonModel {
  std::optional<QString> id;
  QString name;
  QString phone;
  QString type = QStringLiteral("customer");  // "customer" or "supplier"
  std::optional<QString> address;
  double openingBalance = 0;
  double balance = 0;
  std::optional<DateTime> updatedAt;
  bool isDeleted = false;

  static PersonModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static PersonModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;
};
