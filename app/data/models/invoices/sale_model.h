#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/invoices/invoice_return.h"

class StoredFields;

// The fields that SaleModel::copyWith replaces; a field left unset keeps the sale's value.
struct APP_EXPORT SaleChanges {
  std::optional<QString> id;
  std::optional<DateTime> date;
  std::optional<double> total;
  std::optional<double> discount;
  std::optional<int> itemsCount;
  std::optional<double> amountPaid;
  std::optional<QString> paymentType;
  std::optional<QString> paymentMethod;
  std::optional<DateTime> updatedAt;
  std::optional<QString> customerId;
  std::optional<QString> warehouseId;
  std::optional<double> previousBalance;
  std::optional<double> balanceAfter;
};

// A sale invoice, a quotation or a sale return (document "sales"). `total` is already net of `discount`.
struct APP_EXPORT SaleModel {
  std::optional<QString> id;
  std::optional<int> serialNumber;  // counted under devicePrefix; 0 means not numbered yet
  DateTime date = DateTime::now();
  double total = 0;
  double discount = 0;
  int itemsCount = 0;
  std::optional<QString> customerId;
  QString paymentType = QStringLiteral("cash");  // "cash", "credit" or "partial"
  QString paymentMethod = QStringLiteral("نقداً");
  double amountPaid = 0;
  bool isQuotation = false;
  bool isReturn = false;
  bool isPointsSale = false;
  std::optional<int> validityDays;
  std::optional<DateTime> updatedAt;
  bool isDeleted = false;
  std::optional<QString> createdBy;
  std::optional<QString> createdByName;
  std::optional<QString> warehouseId;
  std::optional<QString> devicePrefix;
  std::optional<double> previousBalance;  // the customer's balance before and after this invoice
  std::optional<double> balanceAfter;
  // When the sale was last returned, fully or partly; none before its first return.
  std::optional<DateTime> returnedAt;
  // Each return as it was made, in order; empty for a sale returned before returns were recorded one by one, which
  // has only its returnedAt.
  QList<InvoiceReturn> returns;

  static SaleModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static SaleModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;
  // Customer, warehouse and balance snapshot cannot be cleared through a copy.
  SaleModel copyWith(const SaleChanges& changes) const;

  // The serial number (or the start of the id), behind the device prefix when there is one: "AB-17".
  QString displayInvoiceNumber() const;
  // "cash", "credit" or "partial" as the amounts show it, whatever was stored.
  QString effectivePaymentType() const;
  // The moment a statement or a figure dates the sale's return by: its return stamp, or for a sale returned before
  // returns were stamped, its last change.
  std::optional<DateTime> returnDate() const;
};
