#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// A product or expense category (document "categories"). One pulled from the backend may carry the text form of
// an integer id.
struct APP_EXPORT CategoryModel {
  std::optional<QString> id;
  QString name;
  QString type = QStringLiteral("product");  // "product" or "expense"
  std::optional<DateTime> updatedAt;
  bool isDeleted = false;

  static CategoryModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static CategoryModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;
};
