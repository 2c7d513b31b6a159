#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

// One line of a stock transfer (backend table "stock_transfer_items"); the quantity is in base units.
struct APP_EXPORT StockTransferItemModel {
  std::optional<QString> id;
  std::optional<QString> transferId;
  QString productId;
  double quantity = 0;
  std::optional<DateTime> createdAt;
  std::optional<QString> productName;  // read only, from the embedded product row

  static StockTransferItemModel fromMap(const QJsonObject& map);
  QJsonObject toMap() const;
};

// A move of stock from one warehouse to another (backend table "stock_transfers"). The lines and the two
// warehouse names come from the rows the backend embeds and are not written back.
struct APP_EXPORT StockTransferModel {
  std::optional<QString> id;
  std::optional<int> transferNumber;
  QString fromWarehouseId;
  QString toWarehouseId;
  DateTime date = DateTime::now();
  QString status = QStringLiteral("completed");
  std::optional<QString> notes;
  std::optional<QString> createdBy;
  bool isDeleted = false;
  std::optional<DateTime> updatedAt;
  std::optional<QString> syncId;
  QList<StockTransferItemModel> items;
  std::optional<QString> fromWarehouseName;
  std::optional<QString> toWarehouseName;

  static StockTransferModel fromMap(const QJsonObject& map);
  QJsonObject toMap() const;
};
