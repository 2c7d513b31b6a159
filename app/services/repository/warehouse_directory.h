#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "data/models/stock/warehouse_model.h"
#include "services/repository/writer_identity.h"

class LocalDbService;

// The store's warehouses as the cache holds them, and the default one that stock goes to when a writer names none.
// An empty cache is filled from the backend once per run.
class WarehouseDirectory {
 public:
  WarehouseDirectory(LocalDbService& localDb, WarehouseFetcher fetch) : m_localDb(localDb), m_fetch(std::move(fetch)) {}

  // Never fails: an error is logged and gives an empty list.
  QCoro::Task<QList<WarehouseModel>> warehouses();
  // The warehouse marked default, else the first one; none without warehouses.
  QCoro::Task<std::optional<QString>> defaultWarehouseId();
  // Lets the backend be asked once more.
  void reset() { m_fallbackTried = false; }

 private:
  LocalDbService& m_localDb;
  WarehouseFetcher m_fetch;
  bool m_fallbackTried = false;
};
