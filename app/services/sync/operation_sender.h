#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <utility>

#include "app_export.h"

class BackendClient;
class LocalDbService;

// Sends one queued operation to the backend for the store `storeId`:
//   "upsert" and "insert"  a table upsert of the record on its primary key (a warehouse row on its warehouse and
//                          product), stamped with the store
//   "update"               an update of the row with the record's id; a row the backend lacks is re-created
//   "delete"               a soft delete of that row (one the backend lacks counts as deleted)
//   "stock_delta"          the stock procedure of the product or of the warehouse row, applied once per operation id
// Each send throws the error that kept the row from the backend (after the fallback of its kind, where it has one);
// returning means delivered. One request per operation, two or three for an update of a missing row, an adopted
// category, or a stock change on a backend without the stock procedures; or one request for several upserts or
// several stock changes.
class APP_EXPORT OperationSender {
 public:
  OperationSender(BackendClient& client, LocalDbService& localDb, QString storeId);

  // The id under which the backend holds the record afterwards: the operation's own, unless another device
  // created the same category first and this one adopts that row.
  QCoro::Task<QString> send(QString table, QString operation, QString recordId, QJsonObject payload);
  // Upserts several records of one table (by id, each with its payload) in one request, as `send` upserts one;
  // the backend takes all of them or none. Not for categories, whose upsert may adopt another device's row.
  QCoro::Task<void> upsertAll(QString table, QList<std::pair<QString, QJsonObject>> records);
  // Whether an operation of this kind and table may go in upsertAll.
  static bool isBulkUpsert(const QString& table, const QString& operation);
  // Applies several stock changes (by operation id, each with its payload) in one request, in the order given, each
  // as `send` applies it alone. For each change, in order: null when delivered, else the error that kept it from
  // the backend. Nothing when the backend has no procedure for batches (an older one): send them one by one.
  using DeltaOutcomes = std::optional<QList<std::exception_ptr>>;
  QCoro::Task<DeltaOutcomes> stockDeltas(QList<std::pair<QString, QJsonObject>> changes);

 private:
  QCoro::Task<QString> upsert(QString table, QString recordId, QJsonObject payload);
  QCoro::Task<QString> update(QString table, QString recordId, QJsonObject payload);
  QCoro::Task<void> softDelete(QString table, QString recordId);
  QCoro::Task<void> productStockDelta(QString operationId, QJsonObject payload);
  QCoro::Task<void> warehouseStockDelta(QString operationId, QJsonObject payload);
  QCoro::Task<void> warehouseStockByHand(QString warehouseId, QString productId, double delta, bool productPending);
  QCoro::Task<double> warehouseShare(QString warehouseId, QString productId);

  BackendClient& m_client;
  LocalDbService& m_localDb;
  QString m_storeId;
};
