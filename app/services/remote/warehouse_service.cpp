/*
 * Reads and writes warehouses and their stock rows on the backend, and keeps the local cache in
 * step with accepted writes. Most methods catch their own errors, while findDefaultWarehouse and
 * getPerson let them through. Writes that touch the default flag run as separate requests whose
 * order matters, and the cache is changed only after the backend has answered. Since the service
 * may be destroyed during a request, the writers test a guarded pointer to it before they mirror.
 */
#include "services/remote/warehouse_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/utils/type_parser.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/rules/warehouse_stock_rule.h"

using namespace RemoteCall;

namespace {

constexpr char kComponent[] = "WarehouseService";
const QString kWarehouseGone = QStringLiteral("هذا المخزن محذوف، فلا يمكن تعديله");

}  // namespace

WarehouseService::WarehouseService(BackendClient* client, RemoteCall::StoreId storeId, LocalDbService* localDb,
                                   QObject* parent)
    : QObject(parent), m_client(client), m_storeId(std::move(storeId)), m_localDb(localDb) {}

QCoro::Task<QList<WarehouseModel>> WarehouseService::getWarehouses() {
  try {
    const QJsonArray rows = co_await client(m_client)
                                .from(QStringLiteral("warehouses"))
                                .select()
                                .eq(QStringLiteral("is_deleted"), false)
                                .order(QStringLiteral("is_default"), SortOrder::Descending)
                                .order(QStringLiteral("name"), SortOrder::Descending, NullsOrder::Last)
                                .execute();
    co_return modelsOf<WarehouseModel>(rows);
  } catch (const std::exception& error) {
    logFailure(kComponent, "getWarehouses", error);
  }
  co_return {};
}

// An empty list can mean either a warehouse without stock rows or a failed read; only the log
// tells them apart.
QCoro::Task<QList<WarehouseStockModel>> WarehouseService::getWarehouseStocks(QString warehouseId) {
  try {
    const QJsonArray rows = co_await client(m_client)
                                .from(QStringLiteral("warehouse_stocks"))
                                .select()
                                .eq(QStringLiteral("warehouse_id"), warehouseId)
                                .order(QStringLiteral("id"))
                                .allPages();
    co_return modelsOf<WarehouseStockModel>(rows);
  } catch (const std::exception& error) {
    logFailure(kComponent, "getWarehouseStocks", error);
  }
  co_return {};
}

QCoro::Task<QList<ProductModel>> WarehouseService::getProducts() {
  try {
    const QJsonArray rows = co_await client(m_client)
                                .from(QStringLiteral("products"))
                                .select()
                                .eq(QStringLiteral("is_deleted"), false)
                                .order(QStringLiteral("id"))
                                .allPages();
    co_return modelsOf<ProductModel>(rows);
  } catch (const std::exception& error) {
    logFailure(kComponent, "getProducts", error);
  }
  co_return {};
}

// Deleted persons are not filtered out, unlike in getProducts, so a person who has since been
// deleted is still found by id.
QCoro::Task<std::optional<PersonModel>> WarehouseService::getPerson(QString personId) {
  const std::optional<QJsonObject> row = co_await client(m_client)
                                             .from(QStringLiteral("persons"))
                                             .select()
                                             .eq(QStringLiteral("id"), personId)
                                             .maybeSingle();
  if (!row) co_return std::nullopt;
  co_return PersonModel::fromMap(*row);
}

QCoro::Task<std::optional<WarehouseModel>> WarehouseService::getDefaultWarehouse() {
  try {
    // The inner co_await keeps the exception inside this try block; returning the task itself
    // would let it pass the handler.
    co_return co_await findDefaultWarehouse();
  } catch (const std::exception& error) {
    logFailure(kComponent, "getDefaultWarehouse", error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<WarehouseModel>> WarehouseService::findDefaultWarehouse() {
  std::optional<QJsonObject> row = co_await client(m_client)
                                       .from(QStringLiteral("warehouses"))
                                       .select()
                                       .eq(QStringLiteral("is_deleted"), false)
                                       .eq(QStringLiteral("is_default"), true)
                                       .maybeSingle();
  // No live warehouse carries the flag, so any live one stands in. The limit keeps the answer to
  // one row, and with no order given, which one comes back is up to the backend.
  if (!row)
    row = co_await client(m_client)
              .from(QStringLiteral("warehouses"))
              .select()
              .eq(QStringLiteral("is_deleted"), false)
              .limit(1)
              .maybeSingle();
  if (!row) co_return std::nullopt;
  co_return WarehouseModel::fromMap(*row);
}

QCoro::Task<double> WarehouseService::getProductStockInWarehouse(QString productId, QString warehouseId) {
  try {
    const std::optional<QJsonObject> row = co_await client(m_client)
                                               .from(QStringLiteral("warehouse_stocks"))
                                               .select(QStringLiteral("stock"))
                                               .eq(QStringLiteral("product_id"), productId)
                                               .eq(QStringLiteral("warehouse_id"), warehouseId)
                                               .maybeSingle();
    // An existing row decides, even when its stock is 0; the share below is only for a missing
    // row.
    if (row) co_return parseNum(row->value(QStringLiteral("stock")));

    // This variant swallows errors, so a failed lookup looks like having no default warehouse and
    // the result is 0.
    const std::optional<WarehouseModel> defaultWarehouse = co_await getDefaultWarehouse();
    if (!defaultWarehouse || defaultWarehouse->id != warehouseId) co_return 0.0;
    const std::optional<QJsonObject> product = co_await client(m_client)
                                                   .from(QStringLiteral("products"))
                                                   .select(QStringLiteral("stock"))
                                                   .eq(QStringLiteral("id"), productId)
                                                   .maybeSingle();
    // The first read found no row for this warehouse, so every row returned here belongs to
    // another one and needs no exclusion.
    const QJsonArray rows = co_await client(m_client)
                                .from(QStringLiteral("warehouse_stocks"))
                                .select(QStringLiteral("stock"))
                                .eq(QStringLiteral("product_id"), productId)
                                .execute();
    // With a product total of 10 and rows of 3 and 4 elsewhere, the other rows sum to 7 and the
    // share is 3. A product that is not found counts as a total of 0.
    double otherRows = 0;
    for (const QJsonValue& other : rows) otherRows += parseNum(other.toObject().value(QStringLiteral("stock")));
    // A read writes nothing: the default warehouse's share is worked out, as every reader of the store does.
    co_return WarehouseStockRule::shareWithoutRow(
        true, product ? parseNum(product->value(QStringLiteral("stock"))) : 0.0, otherRows);
  } catch (const std::exception& error) {
    logFailure(kComponent, "getProductStockInWarehouse", error);
  }
  co_return 0.0;
}

QCoro::Task<std::optional<QString>> WarehouseService::upsertWarehouse(WarehouseModel warehouse) {
  QPointer<WarehouseService> self(this);
  std::optional<QString> failure;
  try {
    const QString store = m_storeId();
    QJsonObject map = warehouse.toMap();
    // Replaces any owner the model's map carried, so the row is written under the signed-in store.
    map.insert(QStringLiteral("user_id"), store);
    const QJsonObject notDefault{{QStringLiteral("is_default"), false}};
    // This update has no exception for the warehouse being saved, so it must come before the
    // upsert; run afterwards, it would clear the flag just written.
    if (warehouse.isDefault)
      co_await client(m_client)
          .from(QStringLiteral("warehouses"))
          .update(notDefault)
          .eq(QStringLiteral("user_id"), store)
          .execute();
    // The row is read back as stored, so the cache receives the backend's own column values and
    // not just those sent.
    const QJsonObject stored =
        co_await client(m_client).from(QStringLiteral("warehouses")).upsert(map).select().single();
    if (self) co_await mirrorWarehouse(stored);
  } catch (const std::exception& error) {
    logFailure(kComponent, "upsertWarehouse", error);
    failure = textOf(error);
  }
  co_return failure;
}

QCoro::Task<std::optional<QString>> WarehouseService::updateWarehouse(QString warehouseId, WarehouseChanges changes) {
  QPointer<WarehouseService> self(this);
  std::optional<QString> failure;
  try {
    const QString store = m_storeId();
    QJsonObject columns = changes.columns();
    // Added to the changed columns, so the row's time moves forward with every edit.
    columns.insert(QStringLiteral("updated_at"), DateTime::now().toIsoString());
    // One statement changes the stored row, and only the columns the sheet changed: whatever else another screen
    // or device wrote meanwhile stays, and a warehouse deleted meanwhile is not brought back.
    const std::optional<QJsonObject> stored = co_await client(m_client)
                                                  .from(QStringLiteral("warehouses"))
                                                  .update(columns)
                                                  .eq(QStringLiteral("id"), warehouseId)
                                                  .eq(QStringLiteral("is_deleted"), false)
                                                  .select()
                                                  .maybeSingle();
    // No row matched the id among live warehouses. Leaving here, before the other flags are
    // touched, keeps the present default in place when the edited warehouse is gone.
    if (!stored) co_return kWarehouseGone;
    // Only a change that sets the flag to true touches the other warehouses; clearing it or
    // leaving it alone does not.
    if (changes.isDefault == true) {
      const QJsonObject notDefault{{QStringLiteral("is_default"), false}};
      // The edited warehouse already holds the flag at this point, so it has to be left out of the
      // clearing.
      const RestFilter others = RestFilter::neq(QStringLiteral("id"), warehouseId);
      co_await client(m_client)
          .from(QStringLiteral("warehouses"))
          .update(notDefault)
          .eq(QStringLiteral("user_id"), store)
          .filter(others)
          .execute();
    }
    // What is cached is the row the update returned, including columns this edit did not change.
    if (self) co_await mirrorWarehouse(*stored);
  } catch (const std::exception& error) {
    logFailure(kComponent, "updateWarehouse", error);
    failure = textOf(error);
  }
  co_return failure;
}

QCoro::Task<> WarehouseService::mirrorWarehouse(QJsonObject stored) {
  if (!m_localDb) co_return;
  // A local copy of the pointer, because this object may be destroyed while the cached records are
  // being read; after that await only locals are used.
  const QPointer<LocalDbService> localDb = m_localDb;
  const QString storedId = stored.value(QStringLiteral("id")).toString();
  QJsonArray changed;
  // The backend cleared the other flags in a separate request whose rows are not returned, so the
  // cache repeats that step. If A was the default and B is stored as the new one, A is written
  // with false and then B as stored.
  if (stored.value(QStringLiteral("is_default")).toBool()) {
    for (QJsonObject cached : co_await localDb->getCachedRecords(QStringLiteral("warehouses"))) {
      // The stored warehouse's older cached copy is skipped; its new row is appended below.
      if (cached.value(QStringLiteral("id")).toString() == storedId) continue;
      cached.insert(QStringLiteral("is_default"), false);
      changed.append(cached);
    }
  }
  // Placed last, so the former default loses its flag in the cache before the new one gains it.
  changed.append(stored);
  co_await mirror(localDb, QStringLiteral("warehouses"), changed);
}

QCoro::Task<std::optional<QString>> WarehouseService::deleteWarehouse(QString warehouseId) {
  QPointer<WarehouseService> self(this);
  try {
    const std::optional<QJsonObject> row = co_await client(m_client)
                                               .from(QStringLiteral("warehouses"))
                                               .select(QStringLiteral("is_default"))
                                               .eq(QStringLiteral("id"), warehouseId)
                                               .maybeSingle();
    // Only a real JSON true blocks the deletion; a null flag or a missing row does not. Without a
    // row, the update below simply matches nothing.
    if (row && row->value(QStringLiteral("is_default")) == QJsonValue(true))
      co_return QStringLiteral("لا يمكن حذف المخزن الرئيسي الافتراضي");
    // The row stays on the backend and is only marked, and the readers above that filter on
    // `is_deleted` stop returning it.
    const QJsonObject deleted{{QStringLiteral("is_deleted"), true}};
    co_await client(m_client)
        .from(QStringLiteral("warehouses"))
        .update(deleted)
        .eq(QStringLiteral("id"), warehouseId)
        .execute();
    // Runs only after the backend update went through, so a failed request leaves the cached
    // warehouse live.
    if (self && m_localDb) co_await m_localDb->softDeleteCacheRecord(QStringLiteral("warehouses"), warehouseId);
  } catch (const std::exception& error) {
    co_return textOf(error);
  }
  co_return std::nullopt;
}

QCoro::Task<void> WarehouseService::updateWarehouseStock(QString productId, QString warehouseId, double delta) {
  QPointer<WarehouseService> self(this);
  try {
    // Each call draws its own operation id, so two calls with the same delta count as two
    // adjustments. Sending the change instead of a total matters: +5 from one device and -2 from
    // another leave the stock 3 higher, whereas written totals would overwrite each other.
    const QJsonObject arguments{{QStringLiteral("p_operation_id"), newId()},
                                {QStringLiteral("p_warehouse_id"), warehouseId},
                                {QStringLiteral("p_product_id"), productId},
                                {QStringLiteral("p_delta"), delta},
                                {QStringLiteral("p_kind"), QStringLiteral("adjustment")}};
    co_await client(m_client).rpc(QStringLiteral("apply_warehouse_stock_delta"), arguments);
    // The procedure's answer is not used, so the row is read again to give the cache the full
    // stored record with the resulting stock.
    const std::optional<QJsonObject> row = co_await client(m_client)
                                               .from(QStringLiteral("warehouse_stocks"))
                                               .select()
                                               .eq(QStringLiteral("warehouse_id"), warehouseId)
                                               .eq(QStringLiteral("product_id"), productId)
                                               .maybeSingle();
    // Without a row the array stays empty and mirror does nothing.
    QJsonArray changed;
    if (row) changed.append(*row);
    if (self) co_await mirror(m_localDb, QStringLiteral("warehouse_stocks"), changed);
  } catch (const std::exception& error) {
    // The caller gets no sign of a failure; a screen that needs the outcome has to read the stock
    // again.
    logFailure(kComponent, "updateWarehouseStock", error);
  }
}
