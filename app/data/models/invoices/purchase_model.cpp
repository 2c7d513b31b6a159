#include "data/models/invoices/purchase_model.h"

#include "data/models/creator_name.h"
#include "data/models/invoices/payment_type.h"
#include "data/models/record_map.h"

using namespace RecordMap;

PurchaseModel PurchaseModel::fromMap(const QJsonObject& map) {
  return PurchaseModel{
      .id = text(map, "id"),
      .referenceNumber = text(map, "reference_number"),
      .date = dateOrNow(map, "date"),
      .total = amount(map, "total"),
      .discount = amount(map, "discount"),
      .amountPaid = amount(map, "amount_paid"),
      .itemsCount = count(map, "items_count"),
      .supplierId = text(map, "supplier_id"),
      .isReturn = trueOnlyFlag(map, "is_return"),
      .paymentType = strictText(map, "payment_type", QStringLiteral("cash")),
      .updatedAt = strictDate(map, "updated_at"),
      .isDeleted = strictFlag(map, "is_deleted", false),
      .createdBy = strictText(map, "created_by"),
      .createdByName = extractCreatorName(map),
      .warehouseId = text(map, "warehouse_id"),
      .previousBalance = optionalAmount(map, "previous_balance"),
      .balanceAfter = optionalAmount(map, "balance_after"),
      .returnedAt = strictDate(map, "returned_at"),
  };
}

QJsonObject PurchaseModel::toMap() const {
  QJsonObject map{
      {"reference_number", orNull(referenceNumber)},
      {"date", date.toIsoString()},
      {"total", total},
      {"discount", discount},
      {"amount_paid", amountPaid},
      {"items_count", itemsCount},
      {"supplier_id", orNull(supplierId)},
      {"is_return", isReturn},
      {"payment_type", paymentType},
      {"updated_at", isoOrNow(updatedAt)},
      {"is_deleted", isDeleted},
      {"warehouse_id", orNull(warehouseId)},
      {"previous_balance", orNull(previousBalance)},
      {"balance_after", orNull(balanceAfter)},
  };
  putWhenSet(map, "id", id);
  putWhenSet(map, "created_by", createdBy);
  putWhenSet(map, "created_by_name", createdByName);
  putWhenSet(map, "returned_at", returnedAt);
  return map;
}

QString PurchaseModel::displayInvoiceNumber() const {
  if (referenceNumber && !referenceNumber->isEmpty()) return *referenceNumber;
  if (!id) return QString();
  return id->size() > 7 ? id->left(8) : *id;
}

QString PurchaseModel::effectivePaymentType() const {
  return ::effectivePaymentType(paymentType, total, amountPaid);
}

std::optional<DateTime> PurchaseModel::returnDate() const {
  if (!isReturn && !returnedAt) return std::nullopt;
  return returnedAt ? returnedAt : updatedAt;
}
