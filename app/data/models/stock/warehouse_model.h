#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// The fields a warehouse's edit sheet changes; a field left unset keeps the stored value, a blank code or address
// clears it.
struct APP_EXPORT WarehouseChanges {
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<QString> address;
  std::optional<bool> isDefault;

  bool isEmpty() const { return !name && !code && !address && !isDefault; }
  // The stored row's columns these change, and nothing else.
  QJsonObject columns() const;
};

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
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static WarehouseModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;

  // Saved warehouses are the same warehouse when their ids are; warehouses not saved yet (no id) are matched by
  // name. A saved and an unsaved warehouse are never equal, whichever side asks, so equal warehouses hash alike.
  friend bool operator==(const WarehouseModel& a, const WarehouseModel& b) {
    if (a.id.has_value() != b.id.has_value()) return false;
    return a.id ? *a.id == *b.id : a.name == b.name;
  }
};

inline size_t qHash(const WarehouseModel& warehouse, size_t seed = 0) {
  return warehouse.id ? qHashMulti(seed, true, *warehouse.id) : qHashMulti(seed, false, warehouse.name);
}
