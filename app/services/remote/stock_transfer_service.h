#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/stock/stock_transfer_model.h"

class BackendClient;
class LocalDbService;

// Stock transfers between the store's warehouses, on the backend. A transfer runs as the backend procedure
// `create_stock_transfer`, one transaction; the movement and stock rows it wrote are then mirrored into the local
// record cache (without a queued operation).
class APP_EXPORT StockTransferService : public QObject {
  Q_OBJECT

 public:
  // `localDb` may be null: nothing is mirrored then.
  StockTransferService(BackendClient* client, LocalDbService* localDb, QObject* parent = nullptr);

  // Live transfers, newest first, with both warehouse names and the items with their product names; empty on
  // failure (logged).
  QCoro::Task<QList<StockTransferModel>> getStockTransfers();
  // The transfer, its items, both stock rows of every item and the two movement rows, all or nothing, applied once
  // per transfer id (given here when the transfer has none). None on success, else the text to show.
  QCoro::Task<std::optional<QString>> createStockTransfer(StockTransferModel transfer);

 private:
  QPointer<BackendClient> m_client;
  QPointer<LocalDbService> m_localDb;
};
