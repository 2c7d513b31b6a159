/*
 * Reads the warehouses from the local cache, asks the backend through the fetcher only when the
 * cache is empty, and picks the default warehouse from that same list.
 */
#include "services/repository/warehouse_directory.h"

#include <algorithm>

#include "core/logging.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"

QCoro::Task<QList<WarehouseModel>> WarehouseDirectory::warehouses() {
  try {
    QList<WarehouseModel> warehouses;
    const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kWarehouses);
    for (const QJsonObject& document : documents) warehouses.append(WarehouseModel::fromMap(document));
    if (!warehouses.isEmpty()) {
      // A filled cache uses up the one backend request too, so a cache emptied later gives an
      // empty list until reset() is called.
      m_fallbackTried = true;
      co_return warehouses;
    }
    if (m_fallbackTried) co_return {};
    // Set before the awaited fetch, so a call arriving while it is suspended, or after it failed,
    // does not ask again.
    m_fallbackTried = true;
    const QList<WarehouseModel> fetched = co_await m_fetch();
    if (!fetched.isEmpty()) {
      QList<QJsonObject> documents;
      for (const WarehouseModel& warehouse : fetched) documents.append(warehouse.toMap());
      co_await m_localDb.cacheRecords(CacheTable::kWarehouses, documents);
    }
    co_return fetched;
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Reading the warehouses failed:" << error.what();
  }
  co_return {};
}

QCoro::Task<std::optional<QString>> WarehouseDirectory::defaultWarehouseId() {
  const QList<WarehouseModel> all = co_await warehouses();
  if (all.isEmpty()) co_return std::nullopt;
  // Of several marked default, the first in list order wins.
  const auto chosen =
      std::find_if(all.cbegin(), all.cend(), [](const WarehouseModel& warehouse) { return warehouse.isDefault; });
  co_return chosen != all.cend() ? chosen->id : all.first().id;
}
