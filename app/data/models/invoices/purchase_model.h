#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/invoices/invoice_return.h"

class StoredFields;

// A purchase invoice or purchase return (document "purchases"). `total` is already net of `discount`.
struct APP_EXPORT PurchaseModel {
  std::optional<QString> id;
  std::optional<QString> referenceNumber;  // the supplier's invoice number
  DateTime date = DateTime::now();
  double total = 0;
  double discount = 0;
  double amountPaid = 0;
  int itemsCount = 0;
  std::optional<QString> supplierId;
  bool isReturn = false;
  QString paymentType = QStringLiteral("cash");  // "cash", "credit" or "partial"
  std::optional<DateTime> updatedAt;
  bool isDeleted = false;
  std::optional<QString> createdBy;
  std::optional<QString> createdByName;
  std::optional<QString> warehouseId;
  std::optional<double> previousBalance;  // the supplier's balance before and after this invoice
  std::optional<double> balanceAfter;
  // When the purchase was last returned, fully or partly; none before its first return.
  std::optional<DateTime> returnedAt;
  // Each return as it was made, in order; empty for a purchase returned before returns were recorded one by one, which
  // has only its returnedAt.
  QList<InvoiceReturn> returns;

  static PurchaseModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static PurchaseModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;

  // The reference number when there is one, else the start of the id.
  QString displayInvoiceNumber() const;
  // "cash", "credit" or "partial" as the amounts show it, whatever was stored.
  QString effectivePaymentType() const;
  // The moment a statement or a figure dates the purchase's return by: its return stamp, or for a purchase returned
  // before returns were stamped, its last change.
  std::optional<DateTime> returnDate() const;
};
