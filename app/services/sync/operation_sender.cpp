#include "services/sync/operation_sender.h"

#include <QJsonArray>
#include <algorithm>
#include <optional>

#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/date_time.h"
#include "data/models/record_map.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/record_json.h"
#include "services/localdb/sync_operations.h"
#include "services/rules/warehouse_stock_rule.h"

namespace {

const QString kCategories = QStringLiteral("categories");
const QString kProducts = QStringLiteral("products");
const QString kWarehouseStocks = QStringLiteral("warehouse_stocks");
const QString kWarehouseProductPair = QStringLiteral("warehouse_id,product_id");

// Keys of the cached documents that the backend rows do not take: names and balances kept for this device alone.
const QStringList kLocalOnlyKeys{QStringLiteral("created_by_name"), QStringLiteral("creator"),
                                 QStringLiteral("previous_balance"), QStringLiteral("balance_after")};

// Time columns of the backend rows. The records keep local times without a zone, which the backend would read as
// its own zone's (UTC on a hosted project) and so move by the device's offset.
const QStringList kTimeKeys{QStringLiteral("date"), QStringLiteral("expiry_date"), QStringLiteral("created_at"),
                            QStringLiteral("updated_at"), QStringLiteral("returned_at")};

QString utcNow() {
  return DateTime::nowUtc().toIsoString();
}

void writeTimeInUtc(QJsonObject& row, const QString& key) {
  const QJsonValue value = row.value(key);
  if (!value.isString()) return;
  const std::optional<DateTime> time = DateTime::parse(value.toString());
  if (time && !time->isUtc()) row.insert(key, time->toUtc().toIsoString());
}

// An invoice's returns carry their times in its list (InvoiceReturn).
void writeTimesInUtc(QJsonObject& row) {
  for (const QString& key : kTimeKeys) writeTimeInUtc(row, key);
  const QJsonValue returns = row.value(QLatin1String("returns"));
  if (!returns.isArray()) return;
  QJsonArray entries = returns.toArray();
  for (QJsonValueRef entry : entries) {
    QJsonObject fields = entry.toObject();
    writeTimeInUtc(fields, QStringLiteral("at"));
    entry = fields;
  }
  row.insert(QLatin1String("returns"), entries);
}

// What every row written whole or in part carries: the update time when it has none, times in UTC, and none of the
// keys kept for this device alone.
void prepareWrite(QJsonObject& row) {
  if (RecordMap::isAbsent(row.value(QLatin1String("updated_at")))) row.insert(QLatin1String("updated_at"), utcNow());
  writeTimesInUtc(row);
  for (const QString& key : kLocalOnlyKeys) row.remove(key);
}

double clampedStock(double stock) {
  return std::clamp(stock, 0.0, WarehouseStockRule::kMaxWarehouseStock);
}

// The signed change of a stock payload; absent means none.
double deltaOf(const QJsonObject& payload) {
  const QJsonValue delta = payload.value(QLatin1String("delta"));
  if (RecordMap::isAbsent(delta)) return 0;
  if (!delta.isDouble()) throw DataFormatError(QStringLiteral("the stock change \"delta\" is not a number"));
  return delta.toDouble();
}

// Names the change's kind to a stock procedure, which checks a staff member's right by it, and the invoice an
// invoice's change belongs to, which must hold the product; a delta queued by an earlier build has neither and is
// sent without them.
void addKind(QJsonObject& arguments, const QJsonObject& payload) {
  const QString kind = payload.value(WarehouseStockRule::kKind).toString();
  if (!kind.isEmpty()) arguments.insert(QStringLiteral("p_kind"), kind);
  const QString invoiceId = payload.value(WarehouseStockRule::kInvoiceId).toString();
  if (!invoiceId.isEmpty()) arguments.insert(QStringLiteral("p_invoice_id"), invoiceId);
}

bool isMissingProcedure(const BackendError& error) {
  return error.code() == QLatin1String("PGRST202") || error.code() == QLatin1String("42883");
}

NotOnBackendError notOnBackend(const QString& table, const QString& id) {
  return NotOnBackendError(QStringLiteral("the %1 row %2 is not on the backend").arg(table, id));
}

}  // namespace

OperationSender::OperationSender(BackendClient& client, LocalDbService& localDb, QString storeId)
    : m_client(client), m_localDb(localDb), m_storeId(std::move(storeId)) {}

QCoro::Task<QString> OperationSender::send(QString table, QString operation, QString recordId, QJsonObject payload) {
  if (operation == SyncOperation::kUpsert || operation == SyncOperation::kInsert)
    co_return co_await upsert(table, recordId, payload);
  if (operation == SyncOperation::kUpdate) co_return co_await update(table, recordId, payload);
  if (operation == SyncOperation::kDelete) {
    co_await softDelete(table, recordId);
  } else if (operation == SyncOperation::kStockDelta && table == kWarehouseStocks) {
    co_await warehouseStockDelta(recordId, payload);
  } else if (operation == SyncOperation::kStockDelta) {
    co_await productStockDelta(recordId, payload);
  } else {
    // Kept in the queue rather than marked sent: a kind this version does not know may still matter to a later one.
    throw DataFormatError(QStringLiteral("unknown operation \"%1\"").arg(operation));
  }
  co_return recordId;
}

bool OperationSender::isBulkUpsert(const QString& table, const QString& operation) {
  return (operation == SyncOperation::kUpsert || operation == SyncOperation::kInsert) && table != kCategories;
}

QCoro::Task<void> OperationSender::upsertAll(QString table, QList<std::pair<QString, QJsonObject>> records) {
  QJsonArray rows;
  for (auto& [recordId, payload] : records) {
    payload.insert(QLatin1String("user_id"), m_storeId);
    payload.insert(QLatin1String("id"), recordId);
    prepareWrite(payload);
    rows.append(payload);
  }
  const QString conflictColumns = table == kWarehouseStocks ? kWarehouseProductPair : QString();
  co_await m_client.from(table).upsert(rows, conflictColumns).execute();
}

// A category keeps the id this device gave it, so that its later updates and deletes reach the row. When another
// device of the store created the same category (the unique user_id, name, type) first, that row is adopted.
QCoro::Task<QString> OperationSender::upsert(QString table, QString recordId, QJsonObject payload) {
  payload.insert(QLatin1String("user_id"), m_storeId);
  // The operation names the record: a map without an id would have the backend make one that the device never
  // learns, and a record that adopted the backend's id is sent under it.
  payload.insert(QLatin1String("id"), recordId);
  prepareWrite(payload);
  // A warehouse row is the stock of one product in one warehouse: it lands on the backend's row of that pair, which
  // may carry another id (a row made by another device, or a restored backup's row).
  const QString conflictColumns = table == kWarehouseStocks ? kWarehouseProductPair : QString();
  std::optional<BackendError> conflict;
  try {
    co_await m_client.from(table).upsert(payload, conflictColumns).execute();
    co_return recordId;
  } catch (const BackendError& error) {
    if (table != kCategories || error.code() != QLatin1String("23505")) throw;
    conflict = error;
  }
  const std::optional<QJsonObject> existing =
      co_await m_client.from(kCategories)
          .select(QStringLiteral("id"))
          .eq(QStringLiteral("user_id"), m_storeId)
          .eq(QStringLiteral("name"), payload.value(QLatin1String("name")))
          .eq(QStringLiteral("type"), RecordMap::text(payload, "type", QStringLiteral("product")))
          .maybeSingle();
  const QString backendId = existing ? valueText(existing->value(QLatin1String("id"))) : QString();
  if (backendId.isEmpty() || backendId == recordId) throw *conflict;
  co_return backendId;
}

QCoro::Task<QString> OperationSender::update(QString table, QString recordId, QJsonObject payload) {
  prepareWrite(payload);
  payload.remove(QStringLiteral("id"));
  payload.remove(QStringLiteral("user_id"));
  const QJsonArray changed = co_await m_client.from(table)
                                 .update(payload)
                                 .eq(QStringLiteral("id"), recordId)
                                 .select(QStringLiteral("id"))
                                 .execute();
  if (!changed.isEmpty()) co_return recordId;

  // The backend lacks the row (it never arrived, or the store was reset there): the record is sent whole, as this
  // device holds it now. A product's stock travels only as deltas, so the row starts at the backend's default.
  std::optional<QJsonObject> document = co_await m_localDb.getCachedRecordById(table, recordId, true);
  if (!document) throw notOnBackend(table, recordId);
  qCInfo(lcSync).noquote()
      << "[SyncService]"
      << QStringLiteral("The %1 row %2 is not on the backend; sending the whole record.").arg(table, recordId);
  if (table == kProducts) document->remove(QStringLiteral("stock"));
  co_return co_await upsert(table, recordId, *document);
}

// A row the backend does not have updates nothing, which counts as deleted.
QCoro::Task<void> OperationSender::softDelete(QString table, QString recordId) {
  try {
    const QJsonObject values{{QStringLiteral("is_deleted"), true}, {QStringLiteral("updated_at"), utcNow()}};
    co_await m_client.from(table).update(values).eq(QStringLiteral("id"), recordId).execute();
    co_return;
  } catch (const BackendError& error) {
    // A table without the time stamp column.
    if (!error.message().contains(QLatin1String("updated_at")) && error.code() != QLatin1String("42703")) throw;
  }
  const QJsonObject values{{QStringLiteral("is_deleted"), true}};
  co_await m_client.from(table).update(values).eq(QStringLiteral("id"), recordId).execute();
}

QCoro::Task<void> OperationSender::productStockDelta(QString operationId, QJsonObject payload) {
  const QString productId = RecordMap::text(payload, "product_id", QString());
  const double delta = deltaOf(payload);
  if (productId.isEmpty() || delta == 0) co_return;

  bool proceduresMissing = false;
  try {
    QJsonObject arguments{{QStringLiteral("p_operation_id"), operationId},
                          {QStringLiteral("p_product_id"), productId},
                          {QStringLiteral("p_delta"), delta}};
    addKind(arguments, payload);
    const QJsonValue applied = co_await m_client.rpc(QStringLiteral("apply_product_stock_delta"), arguments);
    if (applied.toBool()) co_return;
  } catch (const BackendError& error) {
    if (!isMissingProcedure(error)) throw;
    proceduresMissing = true;
  }

  const std::optional<QJsonObject> product = co_await m_client.from(kProducts)
                                                 .select(QStringLiteral("stock"))
                                                 .eq(QStringLiteral("id"), productId)
                                                 .maybeSingle();
  // Without the product the change has nowhere to go yet; it waits for the product instead of being lost.
  if (!product) throw notOnBackend(kProducts, productId);
  // The procedure answers false for a change it had applied before (sent again after a lost reply).
  if (!proceduresMissing) co_return;

  const double stock = product->value(QLatin1String("stock")).toDouble();
  const QJsonObject values{{QStringLiteral("stock"), clampedStock(stock + delta)},
                           {QStringLiteral("updated_at"), utcNow()}};
  co_await m_client.from(kProducts).update(values).eq(QStringLiteral("id"), productId).execute();
}

// The changes the batch procedure takes: one element each, named as the single procedures' arguments; a change
// that moves nothing is delivered without being sent, an unreadable one fails on its own.
QCoro::Task<OperationSender::DeltaOutcomes> OperationSender::stockDeltas(
    QList<std::pair<QString, QJsonObject>> changes) {
  QList<std::exception_ptr> outcomes(changes.size());
  QJsonArray elements;
  QList<qsizetype> sent;
  for (qsizetype i = 0; i < changes.size(); ++i) {
    const QString& operationId = changes.at(i).first;
    const QJsonObject& payload = changes.at(i).second;
    try {
      const QString productId = RecordMap::text(payload, "product_id", QString());
      const double delta = deltaOf(payload);
      if (productId.isEmpty() || delta == 0) continue;
      QJsonObject element{{QStringLiteral("id"), operationId},
                          {QStringLiteral("product_id"), productId},
                          {QStringLiteral("delta"), delta}};
      const QString warehouseId = RecordMap::text(payload, "warehouse_id", QString());
      if (!warehouseId.isEmpty()) {
        element.insert(QStringLiteral("warehouse_id"), warehouseId);
        element.insert(QStringLiteral("product_pending"), payload.value(WarehouseStockRule::kProductPending).toBool());
      }
      const QString kind = payload.value(WarehouseStockRule::kKind).toString();
      if (!kind.isEmpty()) element.insert(QStringLiteral("kind"), kind);
      const QString invoiceId = payload.value(WarehouseStockRule::kInvoiceId).toString();
      if (!invoiceId.isEmpty()) element.insert(QStringLiteral("invoice_id"), invoiceId);
      elements.append(element);
      sent << i;
    } catch (...) {
      outcomes[i] = std::current_exception();
    }
  }
  if (elements.isEmpty()) co_return outcomes;

  QJsonValue answer;
  try {
    // GCC 12: arguments named first.
    const QJsonObject arguments{{QStringLiteral("p_deltas"), elements}};
    answer = co_await m_client.rpc(QStringLiteral("apply_stock_deltas"), arguments);
  } catch (const BackendError& error) {
    if (isMissingProcedure(error)) co_return std::nullopt;
    throw;
  }
  const QJsonArray answers = answer.toArray();
  if (answers.size() != sent.size())
    throw DataFormatError(
        QStringLiteral("the backend answered %1 of %2 stock changes").arg(answers.size()).arg(sent.size()));
  for (qsizetype k = 0; k < sent.size(); ++k) {
    const QJsonObject result = answers.at(k).toObject();
    const QString state = result.value(QLatin1String("state")).toString();
    std::exception_ptr& outcome = outcomes[sent.at(k)];
    // Applied now, or before (sent again after a lost answer).
    if (state == QLatin1String("applied") || state == QLatin1String("repeated")) continue;
    const QString code = result.value(QLatin1String("code")).toString();
    // Without the product the change has nowhere to go yet; it waits for the product instead of being lost.
    if (state == QLatin1String("no_product"))
      outcome = std::make_exception_ptr(
          notOnBackend(kProducts, RecordMap::text(changes.at(sent.at(k)).second, "product_id", QString())));
    else
      outcome = std::make_exception_ptr(BackendError(result.value(QLatin1String("message")).toString(), code,
                                                     code == QLatin1String("42501") ? 403 : 400));
  }
  co_return outcomes;
}

QCoro::Task<void> OperationSender::warehouseStockDelta(QString operationId, QJsonObject payload) {
  const QString warehouseId = RecordMap::text(payload, "warehouse_id", QString());
  const QString productId = RecordMap::text(payload, "product_id", QString());
  const double delta = deltaOf(payload);
  if (warehouseId.isEmpty() || productId.isEmpty() || delta == 0) co_return;
  const bool productPending = payload.value(WarehouseStockRule::kProductPending).toBool();

  try {
    try {
      QJsonObject arguments{{QStringLiteral("p_operation_id"), operationId},
                            {QStringLiteral("p_warehouse_id"), warehouseId},
                            {QStringLiteral("p_product_id"), productId},
                            {QStringLiteral("p_delta"), delta}};
      // Only when set: a backend without the argument falls back to the rule below.
      if (productPending) arguments.insert(QStringLiteral("p_product_pending"), true);
      addKind(arguments, payload);
      co_await m_client.rpc(QStringLiteral("apply_warehouse_stock_delta"), arguments);
      co_return;
    } catch (const BackendError& error) {
      if (!isMissingProcedure(error)) throw;
    }
    co_await warehouseStockByHand(warehouseId, productId, delta, productPending);
  } catch (const AppError& error) {
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << "Changing a warehouse's stock failed:" << error.message();
    throw;
  }
}

// The procedure's rule, read and written in separate requests: a row found moves by the delta; a new row starts
// from the warehouse's share of the product's stock before the change plus the delta. When the product's own delta
// is still to come, that share is read from the product's stock as it stands; a delta queued by earlier builds
// follows its product's, so its product's first row starts at the product's stock and a further row at the delta.
// Rows stay within 0 .. the stock limit.
QCoro::Task<void> OperationSender::warehouseStockByHand(QString warehouseId, QString productId, double delta,
                                                        bool productPending) {
  const std::optional<QJsonObject> row = co_await m_client.from(kWarehouseStocks)
                                             .select(QStringLiteral("id, stock"))
                                             .eq(QStringLiteral("warehouse_id"), warehouseId)
                                             .eq(QStringLiteral("product_id"), productId)
                                             .maybeSingle();
  if (row) {
    const QJsonObject values{
        {QStringLiteral("stock"), clampedStock(row->value(QLatin1String("stock")).toDouble() + delta)},
        {QStringLiteral("updated_at"), utcNow()}};
    co_await m_client.from(kWarehouseStocks)
        .update(values)
        .eq(QStringLiteral("id"), row->value(QLatin1String("id")))
        .execute();
    co_return;
  }

  double start = delta;
  if (productPending) {
    start += co_await warehouseShare(warehouseId, productId);
  } else {
    const QJsonArray otherRows = co_await m_client.from(kWarehouseStocks)
                                     .select(QStringLiteral("id"))
                                     .eq(QStringLiteral("product_id"), productId)
                                     .limit(1)
                                     .execute();
    if (otherRows.isEmpty()) {
      const std::optional<QJsonObject> product = co_await m_client.from(kProducts)
                                                     .select(QStringLiteral("stock"))
                                                     .eq(QStringLiteral("id"), productId)
                                                     .maybeSingle();
      if (product && !RecordMap::isAbsent(product->value(QLatin1String("stock"))))
        start = product->value(QLatin1String("stock")).toDouble();
    }
  }
  const QJsonObject newRow{{QStringLiteral("user_id"), m_storeId},
                           {QStringLiteral("warehouse_id"), warehouseId},
                           {QStringLiteral("product_id"), productId},
                           {QStringLiteral("stock"), clampedStock(start)},
                           {QStringLiteral("updated_at"), utcNow()}};
  co_await m_client.from(kWarehouseStocks).upsert(newRow, kWarehouseProductPair).execute();
}

// What a warehouse without a row holds of a product on the backend: the default warehouse (flagged, else the oldest)
// the product's stock less the other warehouses' rows, any other warehouse nothing.
QCoro::Task<double> OperationSender::warehouseShare(QString warehouseId, QString productId) {
  const std::optional<QJsonObject> defaultWarehouse = co_await m_client.from(QStringLiteral("warehouses"))
                                                          .select(QStringLiteral("id"))
                                                          .eq(QStringLiteral("is_deleted"), false)
                                                          .order(QStringLiteral("is_default"), SortOrder::Descending)
                                                          .order(QStringLiteral("created_at"))
                                                          .order(QStringLiteral("id"))
                                                          .limit(1)
                                                          .maybeSingle();
  const bool isDefault = defaultWarehouse && RecordMap::text(*defaultWarehouse, "id", QString()) == warehouseId;
  if (!isDefault) co_return 0.0;
  const std::optional<QJsonObject> product = co_await m_client.from(kProducts)
                                                 .select(QStringLiteral("stock"))
                                                 .eq(QStringLiteral("id"), productId)
                                                 .maybeSingle();
  const QJsonArray rows = co_await m_client.from(kWarehouseStocks)
                              .select(QStringLiteral("stock"))
                              .eq(QStringLiteral("product_id"), productId)
                              .execute();
  double otherRows = 0;
  for (const QJsonValue& other : rows) otherRows += other.toObject().value(QLatin1String("stock")).toDouble();
  co_return WarehouseStockRule::shareWithoutRow(true, product ? RecordMap::amount(*product, "stock") : 0.0, otherRows);
}
