#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// One entry of a product's stock ledger (document "item_movements"). It has no update time and no deletion flag
// of its own: a movement is deleted by marking its cached document.
struct APP_EXPORT ItemMovementModel {
  std::optional<QString> id;
  QString productId;
  QString type = QStringLiteral("adjustment");  // the cause of the movement
  double quantity = 0;                          // signed, in base units; negative for stock that left
  double price = 0;
  DateTime date = DateTime::now();
  std::optional<QString> notes;
  std::optional<DateTime> createdAt;
  std::optional<QString> warehouseId;

  static ItemMovementModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static ItemMovementModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;
};
