#include "data/models/invoices/sale_model.h"

#include "data/models/creator_name.h"
#include "data/models/invoices/payment_type.h"
#include "data/models/record_map.h"

using namespace RecordMap;

SaleModel SaleModel::fromMap(const QJsonObject& map) {
  return SaleModel{
      .id = text(map, "id"),
      .serialNumber = count(map, "serial_number"),
      .date = dateOrNow(map, "date"),
      .total = amount(map, "total"),
      .discount = amount(map, "discount"),
      .itemsCount = count(map, "items_count"),
      .customerId = text(map, "customer_id"),
      .paymentType = strictText(map, "payment_type", QStringLiteral("cash")),
      .paymentMethod = strictText(map, "payment_method", QStringLiteral("نقداً")),
      .amountPaid = amount(map, "amount_paid"),
      .isQuotation = trueOnlyFlag(map, "is_quotation"),
      .isReturn = trueOnlyFlag(map, "is_return"),
      .isPointsSale = trueOnlyFlag(map, "is_points_sale"),
      .validityDays = count(map, "validity_days"),
      .updatedAt = strictDate(map, "updated_at"),
      .isDeleted = strictFlag(map, "is_deleted", false),
      .createdBy = strictText(map, "created_by"),
      .createdByName = extractCreatorName(map),
      .warehouseId = text(map, "warehouse_id"),
      .devicePrefix = text(map, "device_prefix"),
      .previousBalance = optionalAmount(map, "previous_balance"),
      .balanceAfter = optionalAmount(map, "balance_after"),
      .returnedAt = strictDate(map, "returned_at"),
  };
}

QJsonObject SaleModel::toMap() const {
  QJsonObject map{
      {"serial_number", orNull(serialNumber)},
      {"date", date.toIsoString()},
      {"total", total},
      {"discount", discount},
      {"items_count", itemsCount},
      {"customer_id", orNull(customerId)},
      {"payment_type", paymentType},
      {"payment_method", paymentMethod},
      {"amount_paid", amountPaid},
      {"is_quotation", isQuotation},
      {"is_return", isReturn},
      {"is_points_sale", isPointsSale},
      {"validity_days", orNull(validityDays)},
      {"updated_at", isoOrNow(updatedAt)},
      {"is_deleted", isDeleted},
      {"warehouse_id", orNull(warehouseId)},
      {"device_prefix", orNull(devicePrefix)},
      {"previous_balance", orNull(previousBalance)},
      {"balance_after", orNull(balanceAfter)},
  };
  putWhenSet(map, "id", id);
  putWhenSet(map, "created_by", createdBy);
  putWhenSet(map, "created_by_name", createdByName);
  putWhenSet(map, "returned_at", returnedAt);
  return map;
}

SaleModel SaleModel::copyWith(const SaleChanges& changes) const {
  SaleModel copy = *this;
  if (changes.id) copy.id = changes.id;
  if (changes.date) copy.date = *changes.date;
  if (changes.total) copy.total = *changes.total;
  if (changes.discount) copy.discount = *changes.discount;
  if (changes.itemsCount) copy.itemsCount = *changes.itemsCount;
  if (changes.amountPaid) copy.amountPaid = *changes.amountPaid;
  if (changes.paymentType) copy.paymentType = *changes.paymentType;
  if (changes.paymentMethod) copy.paymentMethod = *changes.paymentMethod;
  if (changes.updatedAt) copy.updatedAt = changes.updatedAt;
  if (changes.customerId) copy.customerId = changes.customerId;
  if (changes.warehouseId) copy.warehouseId = changes.warehouseId;
  if (changes.previousBalance) copy.previousBalance = changes.previousBalance;
  if (changes.balanceAfter) copy.balanceAfter = changes.balanceAfter;
  return copy;
}

QString SaleModel::displayInvoiceNumber() const {
  QString number = QStringLiteral("---");
  if (serialNumber)
    number = QString::number(*serialNumber);
  else if (id)
    number = id->left(8);
  if (devicePrefix && !devicePrefix->isEmpty()) return *devicePrefix + u'-' + number;
  return number;
}

QString SaleModel::effectivePaymentType() const {
  return ::effectivePaymentType(paymentType, total, amountPaid);
}

std::optional<DateTime> SaleModel::returnDate() const {
  if (!isReturn && !returnedAt) return std::nullopt;
  return returnedAt ? returnedAt : updatedAt;
}
