/*
 * Maps a sale to and from its record, makes changed copies of it and derives what is shown of it.
 * Both reading entries meet in one template, which lets InvoiceRecordFields fill the fields shared
 * with purchases before it adds the sale's own. A value of the wrong type under a strictly read
 * key throws, so a caller gets a whole sale or none.
 */
#include "data/models/invoices/sale_model.h"

#include "data/models/invoices/invoice_record_fields.h"
#include "data/models/invoices/payment_type.h"
#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
SaleModel read(const Map& map) {
  SaleModel sale;
  InvoiceRecordFields::readInvoice(sale, map);
  sale.serialNumber = count(map, "serial_number");
  // The default stands in for an absent key only; a payment method that is not a text throws.
  sale.paymentMethod = strictText(map, "payment_method", QStringLiteral("نقداً"));
  sale.isQuotation = trueOnlyFlag(map, "is_quotation");
  sale.isPointsSale = trueOnlyFlag(map, "is_points_sale");
  sale.validityDays = count(map, "validity_days");
  sale.devicePrefix = text(map, "device_prefix");
  return sale;
}

}  // namespace

SaleModel SaleModel::fromMap(const QJsonObject& map) {
  return read(map);
}

SaleModel SaleModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

QJsonObject SaleModel::toMap() const {
  QJsonObject map{
      {"serial_number", orNull(serialNumber)}, {"payment_method", paymentMethod},
      {"is_quotation", isQuotation},           {"is_points_sale", isPointsSale},
      {"validity_days", orNull(validityDays)}, {"device_prefix", orNull(devicePrefix)},
  };
  InvoiceRecordFields::writeInvoice(*this, map);
  return map;
}

// Starts from a full copy, so whatever SaleChanges has no field for, such as the serial number,
// the flags and the returns, carries over unchanged. An unset change means "keep", which is why an
// optional field can be replaced here but not emptied.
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

// The serial number comes before the id, and "---" stands in when there is neither. With prefix
// "AB", no serial number and an id starting "3f2a91c0-", the result is "AB-3f2a91c0".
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
  // The "::" reaches the free function that this member's name would otherwise hide.
  return ::effectivePaymentType(paymentType, total, amountPaid);
}

std::optional<DateTime> SaleModel::returnDate() const {
  return InvoiceRecordFields::returnDate(*this);
}
