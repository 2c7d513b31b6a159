#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

// A warehouse of the store (document and backend table "warehouses"). Unlike the business records, an unset
// update time is written as null rather than as the current time.
struct APP_EXPORT WarehouseModel {
  std::optional<QString> id;
  QString name;
  std::optional<QString> code;
  std::optional<QString> address;
  bool isDefault = false;  // stock changes that name no warehouse go to the default one
  bool isActive = true;
  bool isDeleted = false;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<QString> syncId;

  static WarehouseModel fromMap(const QJsonObject& map);
  QJsonObject toMap() const;

  // Equal by id, or by name when this warehouse has no id yet (so the comparison looks at this side's id only).
  bool operator==(const WarehouseModel& other) const { return id ? id == other.id : name == other.name; }
};

// By id, or by name for a warehouse without id.
inline size_t qHash(const WarehouseModel& warehouse, size_t seed = 0) {
  return warehouse.id ? qHash(*warehouse.id, seed) : qHash(warehouse.name, seed);
}
