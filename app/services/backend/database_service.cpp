/*
 * Runs table queries and remote procedures through the shared backend client and turns the JSON
 * rows into models. Writes that are mirrored go to the backend first, and the row it returns or a
 * fresh read of it is what reaches the local cache, so a refused write leaves the cache alone. The
 * methods are coroutines: the service can be destroyed while one waits, so those that use members
 * after a wait hold a QPointer to the service and test it first. Most failures end in a method's
 * own catch block, as a log line, a fallback value or a text for the screen.
 */
#include "services/backend/database_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/type_parser.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"

namespace {

// Two foreign keys lead from a transfer to warehouses, so each embed names its constraint after
// the "!" to say which one it follows. The aliases before the colons become the keys of the
// returned row, and StockTransferModel::fromMap receives them as such.
const QString kStockTransferColumns = QStringLiteral(
    "*, from_warehouse:warehouses!stock_transfers_from_warehouse_id_fkey(name), "
    "to_warehouse:warehouses!stock_transfers_to_warehouse_id_fkey(name), "
    "items:stock_transfer_items(*, product:products(name))");

// Ids are made on the device as random UUIDs in the plain 36-character form, so a transfer,
// movement or stock operation has its id before the request is sent.
QString newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Keeps the order of the rows. An element that is not a JSON object reaches fromMap as an empty
// object instead of being skipped.
template <typename Model>
QList<Model> modelsOf(const QJsonArray& rows) {
  QList<Model> models;
  models.reserve(rows.size());
  for (const QJsonValue& row : rows) models.append(Model::fromMap(row.toObject()));
  return models;
}

// The backend client, or the error every call gives without one.
BackendClient& clientOf(const QPointer<BackendClient>& client) {
  // Throwing lets the query chains use the result without a null check. Where the caller has a try
  // block the error takes the same path as a refused request; in getPerson, getUserDevices and the
  // device registry it reaches their caller.
  if (!client) throw BackendError(QStringLiteral("لا يوجد اتصال مهيأ بالخادم."), QStringLiteral("configuration"));
  return *client;
}

void logFailure(const char* operation, const std::exception& error) {
  qCWarning(lcBackend).noquote() << "[DatabaseService]"
                                 << QLatin1String(operation) + QStringLiteral(" error: ") +
                                        QString::fromUtf8(error.what());
}

// Gives the text that the writers hand to the screen: an AppError's own message(), or what() read
// as UTF-8 for any other exception.
QString textOf(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->message();
  return QString::fromUtf8(error.what());
}

}  // namespace

// The three services are held through QPointer and not owned. One that is destroyed earlier turns
// null, and the checks on these members then treat it as absent.
DatabaseService::DatabaseService(BackendClient* client, AuthService* auth, LocalDbService* localDb, QObject* parent)
    : QObject(parent), m_client(client), m_auth(auth), m_localDb(localDb) {}

// An empty id stands for "no signed-in store"; getSetting, saveSetting, unregisterDevice and
// resetAllData test for it before they send anything.
QString DatabaseService::activeUserId() const {
  return m_auth ? m_auth->activeUserId() : QString();
}

// Takes its arguments by value because the coroutine may still be running when the caller's
// temporaries are gone. Rows are written one after another under their "id", and an empty array
// writes nothing.
QCoro::Task<void> DatabaseService::mirror(QString table, QJsonArray rows) {
  if (!m_localDb) co_return;
  for (const QJsonValue& row : rows) {
    const QJsonObject record = row.toObject();
    co_await m_localDb->updateCacheRecord(table, record.value(QStringLiteral("id")).toString(), record);
  }
}

QCoro::Task<QList<WarehouseModel>> DatabaseService::getWarehouses() {
  try {
    // True sorts above false, so descending order on is_default brings the default warehouse to
    // the top; the name decides only among rows with the same flag.
    const QJsonArray rows = co_await clientOf(m_client)
                                .from(QStringLiteral("warehouses"))
                                .select()
                                .eq(QStringLiteral("is_deleted"), false)
                                .order(QStringLiteral("is_default"), SortOrder::Descending)
                                .order(QStringLiteral("name"), SortOrder::Descending, NullsOrder::Last)
                                .execute();
    co_return modelsOf<WarehouseModel>(rows);
  } catch (const std::exception& error) {
    logFailure("getWarehouses", error);
  }
  co_return {};
}

QCoro::Task<QList<WarehouseStockModel>> DatabaseService::getWarehouseStocks(QString warehouseId) {
  try {
    // Pages cut from an unordered result could repeat or miss rows, so the query orders by id
    // before it reads them all.
    const QJsonArray rows = co_await clientOf(m_client)
                                .from(QStringLiteral("warehouse_stocks"))
                                .select()
                                .eq(QStringLiteral("warehouse_id"), warehouseId)
                                .order(QStringLiteral("id"))
                                .allPages();
    co_return modelsOf<WarehouseStockModel>(rows);
  } catch (const std::exception& error) {
    logFailure("getWarehouseStocks", error);
  }
  co_return {};
}

QCoro::Task<QList<ProductModel>> DatabaseService::getProducts() {
  try {
    const QJsonArray rows = co_await clientOf(m_client)
                                .from(QStringLiteral("products"))
                                .select()
                                .eq(QStringLiteral("is_deleted"), false)
                                .order(QStringLiteral("id"))
                                .allPages();
    co_return modelsOf<ProductModel>(rows);
  } catch (const std::exception& error) {
    logFailure("getProducts", error);
  }
  co_return {};
}

QCoro::Task<std::optional<WarehouseModel>> DatabaseService::getDefaultWarehouse() {
  try {
    // The task is awaited inside the try block so that an error of findDefaultWarehouse is thrown
    // here and becomes none; handing the task on unawaited would let it escape.
    co_return co_await findDefaultWarehouse();
  } catch (const std::exception& error) {
    logFailure("getDefaultWarehouse", error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<WarehouseModel>> DatabaseService::findDefaultWarehouse() {
  std::optional<QJsonObject> row = co_await clientOf(m_client)
                                       .from(QStringLiteral("warehouses"))
                                       .select()
                                       .eq(QStringLiteral("is_deleted"), false)
                                       .eq(QStringLiteral("is_default"), true)
                                       .maybeSingle();
  // No default is marked, so any live warehouse will do. There is no ordering, so which one comes
  // back is up to the database; limit(1) keeps the answer within the one row that maybeSingle
  // expects.
  if (!row)
    row = co_await clientOf(m_client)
              .from(QStringLiteral("warehouses"))
              .select()
              .eq(QStringLiteral("is_deleted"), false)
              .limit(1)
              .maybeSingle();
  if (!row) co_return std::nullopt;
  co_return WarehouseModel::fromMap(*row);
}

QCoro::Task<QList<StockTransferModel>> DatabaseService::getStockTransfers() {
  try {
    const QJsonArray rows = co_await clientOf(m_client)
                                .from(QStringLiteral("stock_transfers"))
                                .select(kStockTransferColumns)
                                .eq(QStringLiteral("is_deleted"), false)
                                .order(QStringLiteral("date"), SortOrder::Descending, NullsOrder::Last)
                                .execute();
    co_return modelsOf<StockTransferModel>(rows);
  } catch (const std::exception& error) {
    logFailure("getStockTransfers", error);
  }
  co_return {};
}

QCoro::Task<std::optional<PersonModel>> DatabaseService::getPerson(QString personId) {
  // There is no try block here on purpose of the result: none means that no such person was found,
  // while a failed read arrives as an exception.
  const std::optional<QJsonObject> row = co_await clientOf(m_client)
                                             .from(QStringLiteral("persons"))
                                             .select()
                                             .eq(QStringLiteral("id"), personId)
                                             .maybeSingle();
  if (!row) co_return std::nullopt;
  co_return PersonModel::fromMap(*row);
}

// This read can also write: it may create the missing stock row of the default warehouse. A return
// of 0 can mean no stock, no matching row or a failure, and only the log tells the last one apart.
QCoro::Task<double> DatabaseService::getProductStockInWarehouse(QString productId, QString warehouseId) {
  try {
    const std::optional<QJsonObject> row = co_await clientOf(m_client)
                                               .from(QStringLiteral("warehouse_stocks"))
                                               .select(QStringLiteral("stock"))
                                               .eq(QStringLiteral("product_id"), productId)
                                               .eq(QStringLiteral("warehouse_id"), warehouseId)
                                               .maybeSingle();
    // An existing row settles the answer even when its stock is 0; the product's total is
    // consulted only when there is no row.
    if (row) co_return parseNum(row->value(QStringLiteral("stock")));

    // getDefaultWarehouse swallows its errors, so a failed lookup looks like having no default
    // warehouse: the result is 0 and no row is created.
    const std::optional<WarehouseModel> defaultWarehouse = co_await getDefaultWarehouse();
    if (!defaultWarehouse || defaultWarehouse->id != warehouseId) co_return 0.0;
    const std::optional<QJsonObject> product = co_await clientOf(m_client)
                                                   .from(QStringLiteral("products"))
                                                   .select(QStringLiteral("stock"))
                                                   .eq(QStringLiteral("id"), productId)
                                                   .maybeSingle();
    const double total = product ? parseNum(product->value(QStringLiteral("stock"))) : 0.0;
    // With a total of 12, a row with stock 12 is inserted and 12 returned. A total of 0 or below,
    // or a missing product, gives 0 without a row.
    if (total <= 0) co_return 0.0;
    // The product's stock held nowhere yet lives in the default warehouse.
    const QJsonObject created{{QStringLiteral("user_id"), activeUserId()},
                              {QStringLiteral("warehouse_id"), warehouseId},
                              {QStringLiteral("product_id"), productId},
                              {QStringLiteral("stock"), total}};
    // The insert is awaited before the total is returned, so if the backend refuses it the catch
    // block runs and the answer is 0, not the total.
    co_await clientOf(m_client).from(QStringLiteral("warehouse_stocks")).insert(created).execute();
    co_return total;
  } catch (const std::exception& error) {
    logFailure("getProductStockInWarehouse", error);
  }
  co_return 0.0;
}

QCoro::Task<std::optional<QString>> DatabaseService::getSetting(QString key) {
  // The store is remembered before the wait, both to filter the query and so that the catch block
  // can tell whether the same store is still signed in.
  const QString store = activeUserId();
  if (store.isEmpty()) co_return std::nullopt;
  QPointer<DatabaseService> self(this);
  try {
    const std::optional<QJsonObject> row = co_await clientOf(m_client)
                                               .from(QStringLiteral("system_settings"))
                                               .select(QStringLiteral("value"))
                                               .eq(QStringLiteral("user_id"), store)
                                               .eq(QStringLiteral("key"), key)
                                               .maybeSingle();
    // The column may hold JSON of other types, so the value goes through QVariant to become text:
    // true gives "true" and 2.5 gives "2.5". A stored null gives an empty string, not none.
    if (row) co_return row->value(QStringLiteral("value")).toVariant().toString();
  } catch (const std::exception& error) {
    // A read that a sign-out overtook was refused with the session that ended; nobody waits for its value.
    if (!self || self->activeUserId() != store) co_return std::nullopt;
    qCWarning(lcBackend).noquote() << "[DatabaseService]"
                                   << QStringLiteral("Error getting setting ") + key + QStringLiteral(": ") +
                                          textOf(error);
  }
  co_return std::nullopt;
}

QCoro::Task<QList<UserDeviceModel>> DatabaseService::getUserDevices(QString userId) {
  const QJsonArray rows = co_await clientOf(m_client)
                              .from(QStringLiteral("user_devices"))
                              .select()
                              .eq(QStringLiteral("user_id"), userId)
                              .execute();
  co_return modelsOf<UserDeviceModel>(rows);
}

QCoro::Task<std::optional<QString>> DatabaseService::upsertWarehouse(WarehouseModel warehouse) {
  QPointer<DatabaseService> self(this);
  std::optional<QString> failure;
  try {
    const QString store = activeUserId();
    QJsonObject map = warehouse.toMap();
    // Set after toMap, so the signed-in store replaces whatever user_id the model carried.
    map.insert(QStringLiteral("user_id"), store);
    const QJsonObject notDefault{{QStringLiteral("is_default"), false}};
    // The flag is cleared on all the store's warehouses before the upsert sets it on this one. The
    // filter is the store alone, so in the opposite order the update would also clear the flag
    // just saved.
    if (warehouse.isDefault)
      co_await clientOf(m_client)
          .from(QStringLiteral("warehouses"))
          .update(notDefault)
          .eq(QStringLiteral("user_id"), store)
          .execute();
    // Asks for the row as the backend stored it, so the cache gets the backend's values and id,
    // not the ones sent.
    const QJsonObject stored =
        co_await clientOf(m_client).from(QStringLiteral("warehouses")).upsert(map).select().single();
    const QString storedId = stored.value(QStringLiteral("id")).toString();
    // self comes first in the test because m_localDb is a member and must not be read once the
    // service is gone.
    if (self && m_localDb) {
      QJsonArray changed;
      // Repeats in the cache what the first update did on the backend. With A cached as the
      // default and B saved as the new one, A is written with is_default false and B as the
      // backend returned it.
      if (warehouse.isDefault) {
        for (QJsonObject cached : co_await m_localDb->getCachedRecords(QStringLiteral("warehouses"))) {
          // The saved warehouse is skipped here because its fresh row is appended after the loop;
          // its old cached copy would be a second, outdated entry.
          if (cached.value(QStringLiteral("id")).toString() == storedId) continue;
          cached.insert(QStringLiteral("is_default"), false);
          changed.append(cached);
        }
      }
      changed.append(stored);
      // Reading the cache was another wait, so self is tested again before a method of the service
      // is called.
      if (self) co_await mirror(QStringLiteral("warehouses"), changed);
    }
  } catch (const std::exception& error) {
    logFailure("upsertWarehouse", error);
    failure = textOf(error);
  }
  co_return failure;
}

QCoro::Task<std::optional<QString>> DatabaseService::deleteWarehouse(QString warehouseId) {
  QPointer<DatabaseService> self(this);
  try {
    const std::optional<QJsonObject> row = co_await clientOf(m_client)
                                               .from(QStringLiteral("warehouses"))
                                               .select(QStringLiteral("is_default"))
                                               .eq(QStringLiteral("id"), warehouseId)
                                               .maybeSingle();
    // Only a JSON true blocks the deletion. When no row is found the method goes on, and the
    // update simply matches nothing.
    if (row && row->value(QStringLiteral("is_default")) == QJsonValue(true))
      co_return QStringLiteral("لا يمكن حذف المخزن الرئيسي الافتراضي");
    // The row stays in the table and is only marked; the warehouse readers leave it out through
    // their is_deleted filter.
    const QJsonObject deleted{{QStringLiteral("is_deleted"), true}};
    co_await clientOf(m_client)
        .from(QStringLiteral("warehouses"))
        .update(deleted)
        .eq(QStringLiteral("id"), warehouseId)
        .execute();
    // Reached only when the update did not throw, so the cached copy is not marked deleted while
    // the backend still has the warehouse live.
    if (self && m_localDb) co_await m_localDb->softDeleteCacheRecord(QStringLiteral("warehouses"), warehouseId);
  } catch (const std::exception& error) {
    co_return textOf(error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DatabaseService::createStockTransfer(StockTransferModel transfer) {
  // Checked before any request, so a transfer onto itself changes nothing on the backend or in the
  // cache.
  if (transfer.fromWarehouseId == transfer.toWarehouseId) co_return QStringLiteral("لا يمكن التحويل لنفس المخزن");
  QPointer<DatabaseService> self(this);
  std::optional<QString> failure;
  try {
    QJsonObject header = transfer.toMap();
    // A transfer without an id gets a new one on every call, so repeating the call counts as
    // another transfer. A caller that may retry has to set the id itself and keep it.
    header.insert(QStringLiteral("id"), transfer.id.value_or(newId()));
    QJsonArray items;
    // Each item carries two movement ids, one for leaving the source and one for entering the
    // destination, so three items bring six ids.
    for (const StockTransferItemModel& item : transfer.items)
      items.append(QJsonObject{{QStringLiteral("product_id"), item.productId},
                               {QStringLiteral("quantity"), item.quantity},
                               {QStringLiteral("outgoing_movement_id"), newId()},
                               {QStringLiteral("incoming_movement_id"), newId()}});
    const QJsonObject arguments{{QStringLiteral("p_transfer"), header}, {QStringLiteral("p_items"), items}};
    // The parentheses make toObject apply to the awaited value and not to the task. A result that
    // is not an object becomes an empty one, and both mirror calls then have no rows to write.
    const QJsonObject result =
        (co_await clientOf(m_client).rpc(QStringLiteral("create_stock_transfer"), arguments)).toObject();
    // self is tested before each call because the first mirror can itself wait while the service
    // is destroyed.
    if (self) co_await mirror(QStringLiteral("item_movements"), result.value(QStringLiteral("movements")).toArray());
    if (self) co_await mirror(QStringLiteral("warehouse_stocks"), result.value(QStringLiteral("stocks")).toArray());
  } catch (const std::exception& error) {
    logFailure("createStockTransfer", error);
    failure = textOf(error);
  }
  co_return failure;
}

QCoro::Task<void> DatabaseService::updateWarehouseStock(QString productId, QString warehouseId, double delta) {
  QPointer<DatabaseService> self(this);
  try {
    const QJsonObject arguments{{QStringLiteral("p_operation_id"), newId()},
                                {QStringLiteral("p_warehouse_id"), warehouseId},
                                {QStringLiteral("p_product_id"), productId},
                                {QStringLiteral("p_delta"), delta}};
    // Only the change is sent, and the row is read back afterwards because the new stock cannot be
    // told from the device. If the cache says 10, another device has taken 3 and delta is 5, the
    // backend holds 12, while adding locally would give 15.
    co_await clientOf(m_client).rpc(QStringLiteral("apply_warehouse_stock_delta"), arguments);
    const std::optional<QJsonObject> row = co_await clientOf(m_client)
                                               .from(QStringLiteral("warehouse_stocks"))
                                               .select()
                                               .eq(QStringLiteral("warehouse_id"), warehouseId)
                                               .eq(QStringLiteral("product_id"), productId)
                                               .maybeSingle();
    QJsonArray changed;
    // Without a row the array stays empty and the cache is left as it was.
    if (row) changed.append(*row);
    if (self) co_await mirror(QStringLiteral("warehouse_stocks"), changed);
  } catch (const std::exception& error) {
    logFailure("updateWarehouseStock", error);
  }
}

QCoro::Task<bool> DatabaseService::saveSetting(QString key, QString value) {
  const QString store = activeUserId();
  // Nothing is sent without a store, since the row would have no owner to be found under by
  // getSetting.
  if (store.isEmpty()) co_return false;
  try {
    const QJsonObject row{
        {QStringLiteral("user_id"), store}, {QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
    co_await clientOf(m_client).from(QStringLiteral("system_settings")).upsert(row).execute();
    co_return true;
  } catch (const std::exception& error) {
    qCWarning(lcBackend).noquote() << "[DatabaseService]"
                                   << QStringLiteral("Error saving setting ") + key + QStringLiteral(": ") +
                                          textOf(error);
  }
  co_return false;
}

QCoro::Task<void> DatabaseService::registerDevice(UserDeviceModel device) {
  // The conflict columns make a second registration of the same device by the same user update its
  // row instead of adding another. PostgreSQL accepts them only with a unique constraint over
  // exactly these two columns.
  co_await clientOf(m_client)
      .from(QStringLiteral("user_devices"))
      .upsert(device.toMap(), QStringLiteral("user_id,device_id"))
      .execute();
}

QCoro::Task<void> DatabaseService::unregisterDevice(QString deviceId) {
  const QString store = activeUserId();
  // The method has no result to report through, so a missing sign-in is thrown, as a failed
  // request would be.
  if (store.isEmpty()) throw BackendError(QStringLiteral("User not authenticated"), QStringLiteral("auth"));
  co_await clientOf(m_client)
      .from(QStringLiteral("user_devices"))
      .remove()
      .eq(QStringLiteral("user_id"), store)
      .eq(QStringLiteral("device_id"), deviceId)
      .execute();
}

QCoro::Task<std::optional<QString>> DatabaseService::resetAllData(bool persons, bool products, bool transactions) {
  QString store = activeUserId();
  // Falls back to the user of the authentication client when AuthService names no store. The id
  // serves only as the sign-in check here; it is not among the procedure's arguments.
  if (store.isEmpty() && m_client && m_client->auth()->currentUser()) store = m_client->auth()->currentUser()->id;
  if (store.isEmpty()) co_return QStringLiteral("User not authenticated");
  try {
    const QJsonObject arguments{{QStringLiteral("p_persons"), persons},
                                {QStringLiteral("p_products"), products},
                                {QStringLiteral("p_transactions"), transactions}};
    // All three flags are sent even when false, and the local cache is not touched by this method.
    co_await clientOf(m_client).rpc(QStringLiteral("reset_store_data"), arguments);
  } catch (const std::exception& error) {
    co_return textOf(error);
  }
  co_return std::nullopt;
}
