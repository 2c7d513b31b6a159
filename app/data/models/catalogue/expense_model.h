#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// The fields that ExpenseModel::copyWith replaces; a field left unset keeps the expense's value.
struct APP_EXPORT ExpenseChanges {
  std::optional<QString> title;
  std::optional<double> amount;
  std::optional<QString> category;
  std::optional<DateTime> date;
  std::optional<DateTime> updatedAt;
};

// An expense (document "expenses"). The amount is positive; its cash-box row carries it negative.
struct APP_EXPORT ExpenseModel {
  std::optional<QString> id;
  QString title;
  double amount = 0;
  DateTime date = DateTime::now();
  QString category = QStringLiteral("عام");
  std::optional<DateTime> updatedAt;
  bool isDeleted = false;
  std::optional<QString> createdBy;
  std::optional<QString> createdByName;

  static ExpenseModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static ExpenseModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;
  ExpenseModel copyWith(const ExpenseChanges& changes) const;
};
