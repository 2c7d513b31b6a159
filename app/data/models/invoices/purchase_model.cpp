/*
 * Maps a purchase to and from its record and answers what the screens show of it. Reading and
 * writing hand the fields shared with sales to InvoiceRecordFields, so only the reference number
 * is handled here.
 */
#include "data/models/invoices/purchase_model.h"

#include "data/models/invoices/invoice_record_fields.h"
#include "data/models/invoices/payment_type.h"
#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
PurchaseModel read(const Map& map) {
  PurchaseModel purchase;
  InvoiceRecordFields::readInvoice(purchase, map);
  purchase.referenceNumber = text(map, "reference_number");
  return purchase;
}

}  // namespace

PurchaseModel PurchaseModel::fromMap(const QJsonObject& map) {
  return read(map);
}

PurchaseModel PurchaseModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

QJsonObject PurchaseModel::toMap() const {
  QJsonObject map{{"reference_number", orNull(referenceNumber)}};
  InvoiceRecordFields::writeInvoice(*this, map);
  return map;
}

// Falls from the reference number to the first 8 characters of the id, and to an empty text for a
// purchase that has neither.
QString PurchaseModel::displayInvoiceNumber() const {
  if (referenceNumber && !referenceNumber->isEmpty()) return *referenceNumber;
  if (!id) return QString();
  return id->size() > 7 ? id->left(8) : *id;
}

QString PurchaseModel::effectivePaymentType() const {
  // The leading "::" picks the free function; without it the member of the same name would hide it
  // and the call would not compile.
  return ::effectivePaymentType(paymentType, total, amountPaid);
}

std::optional<DateTime> PurchaseModel::returnDate() const {
  return InvoiceRecordFields::returnDate(*this);
}
