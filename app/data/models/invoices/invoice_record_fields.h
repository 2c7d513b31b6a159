/*
 * Holds the key-by-key reading and writing that sales and purchases have in common, as templates
 * over the record and over the kind of map it comes from. InvoiceRecordKind supplies, at compile
 * time, the one key and member pointer that differ, so the bodies need no branch on the record's
 * type. The models' own readers call readInvoice or readLine first and then fill their extra
 * fields, while toMap starts with the extra fields and lets writeInvoice or writeLine add the
 * rest. A key changed in a reader must change in its writer too, or the field is lost on the next
 * round trip.
 */
#pragma once

#include <QJsonObject>

#include "data/models/creator_name.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "data/models/record_map.h"

// What a sale and a purchase record differ by among the fields they share: the person the invoice is with, and the
// invoice a line belongs to.
template <typename Record>
struct InvoiceRecordKind;

// The general template has no body, so using the shared functions with a record that lacks a
// specialization fails to compile instead of picking a wrong key.
template <>
struct InvoiceRecordKind<SaleModel> {
  static constexpr const char* kPersonKey = "customer_id";
  static constexpr auto kPerson = &SaleModel::customerId;
};

template <>
struct InvoiceRecordKind<PurchaseModel> {
  static constexpr const char* kPersonKey = "supplier_id";
  static constexpr auto kPerson = &PurchaseModel::supplierId;
};

// Lines name an invoice where invoices name a person, so a line's specialization serves readLine
// and writeLine only.
template <>
struct InvoiceRecordKind<SaleItemModel> {
  static constexpr const char* kInvoiceKey = "sale_id";
  static constexpr auto kInvoice = &SaleItemModel::saleId;
};

template <>
struct InvoiceRecordKind<PurchaseItemModel> {
  static constexpr const char* kInvoiceKey = "purchase_id";
  static constexpr auto kInvoice = &PurchaseItemModel::purchaseId;
};

// The one body of the fields a sale and a purchase share, and of those their lines share, under the same keys; each
// record's fromMap and toMap add its own fields.
namespace InvoiceRecordFields {

// Fills a freshly made invoice in place. The strict readers, and dateOrNow with them, throw
// DataFormatError when a present value has the wrong type, which abandons the whole record; the
// others turn what they find into a text, number or flag.
template <typename Invoice, typename Map>
void readInvoice(Invoice& invoice, const Map& map) {
  using namespace RecordMap;
  using Kind = InvoiceRecordKind<Invoice>;
  invoice.id = text(map, "id");
  invoice.date = dateOrNow(map, "date");
  invoice.total = amount(map, "total");
  invoice.discount = amount(map, "discount");
  invoice.amountPaid = amount(map, "amount_paid");
  invoice.itemsCount = count(map, "items_count");
  // The member pointer resolves to customerId for a sale and to supplierId for a purchase.
  invoice.*Kind::kPerson = text(map, Kind::kPersonKey);
  invoice.isReturn = trueOnlyFlag(map, "is_return");
  invoice.paymentType = strictText(map, "payment_type", QStringLiteral("cash"));
  invoice.updatedAt = strictDate(map, "updated_at");
  invoice.isDeleted = strictFlag(map, "is_deleted", false);
  invoice.createdBy = strictText(map, "created_by");
  // This gives a name in every case, so an invoice that was read has createdByName set, and
  // writeInvoice puts it out again.
  invoice.createdByName = extractCreatorName(map);
  invoice.warehouseId = text(map, "warehouse_id");
  invoice.previousBalance = optionalAmount(map, "previous_balance");
  invoice.balanceAfter = optionalAmount(map, "balance_after");
  invoice.returnedAt = strictDate(map, "returned_at");
  invoice.returns = InvoiceReturn::listFrom(list(map, "returns"));
}

// Adds to the map the caller has begun and replaces a shared key that is already there. Unset
// fields take two forms: orNull writes an explicit null, while putWhenSet leaves the key out.
template <typename Invoice>
void writeInvoice(const Invoice& invoice, QJsonObject& map) {
  using namespace RecordMap;
  using Kind = InvoiceRecordKind<Invoice>;
  map.insert("date", invoice.date.toIsoString());
  map.insert("total", invoice.total);
  map.insert("discount", invoice.discount);
  map.insert("amount_paid", invoice.amountPaid);
  map.insert("items_count", invoice.itemsCount);
  map.insert(Kind::kPersonKey, orNull(invoice.*Kind::kPerson));
  map.insert("is_return", invoice.isReturn);
  map.insert("payment_type", invoice.paymentType);
  // An invoice without a change time is stamped with the moment of writing, so two writes of it
  // can differ here.
  map.insert("updated_at", isoOrNow(invoice.updatedAt));
  map.insert("is_deleted", invoice.isDeleted);
  map.insert("warehouse_id", orNull(invoice.warehouseId));
  map.insert("previous_balance", orNull(invoice.previousBalance));
  map.insert("balance_after", orNull(invoice.balanceAfter));
  putWhenSet(map, "id", invoice.id);
  putWhenSet(map, "created_by", invoice.createdBy);
  putWhenSet(map, "created_by_name", invoice.createdByName);
  putWhenSet(map, "returned_at", invoice.returnedAt);
  // An invoice without recorded returns carries no "returns" key at all, and readInvoice gives an
  // empty list for it.
  if (!invoice.returns.isEmpty()) map.insert("returns", InvoiceReturn::toList(invoice.returns));
}

// The moment a statement or a figure dates an invoice's return by: its return stamp, or for an invoice returned before
// returns were stamped, its last change; none before its first return.
template <typename Invoice>
std::optional<DateTime> returnDate(const Invoice& invoice) {
  // A partly returned invoice may have only the stamp and a fully returned older one only the
  // flag, so either is enough. With isReturn set, no returnedAt and updatedAt on 5 March, the
  // result is 5 March.
  if (!invoice.isReturn && !invoice.returnedAt) return std::nullopt;
  return invoice.returnedAt ? invoice.returnedAt : invoice.updatedAt;
}

// Reads a line's shared fields more leniently than an invoice's, but a product name that is not a
// text or a sub-unit flag that is not a boolean still throws.
template <typename Line, typename Map>
void readLine(Line& line, const Map& map) {
  using namespace RecordMap;
  using Kind = InvoiceRecordKind<Line>;
  line.id = text(map, "id");
  line.*Kind::kInvoice = text(map, Kind::kInvoiceKey, QString());
  line.productId = text(map, "product_id");
  line.productName = strictText(map, "product_name", QString());
  line.costPrice = amount(map, "cost_price");
  line.quantity = amount(map, "quantity");
  line.category = text(map, "category");
  line.unit = text(map, "unit");
  line.barcode = text(map, "barcode");
  // An unreadable change time leaves updatedAt unset here, where readInvoice would refuse the
  // record.
  line.updatedAt = lenientDateOfTextForm(map, "updated_at");
  line.returnedQuantity = amount(map, "returned_quantity");
  // Accepts the number 1 as well as true, so a deletion mark kept as a number still counts.
  line.isDeleted = trueOrOneFlag(map, "is_deleted");
  line.isSubUnit = strictFlag(map, "is_sub_unit", false);
  line.unitName = text(map, "unit_name");
}

// The invoice key is written even when the line has no invoice yet, as saleId and purchaseId are
// plain texts and not optionals.
template <typename Line>
void writeLine(const Line& line, QJsonObject& map) {
  using namespace RecordMap;
  using Kind = InvoiceRecordKind<Line>;
  map.insert(Kind::kInvoiceKey, line.*Kind::kInvoice);
  map.insert("product_id", orNull(line.productId));
  map.insert("product_name", line.productName);
  map.insert("cost_price", line.costPrice);
  map.insert("quantity", line.quantity);
  map.insert("category", orNull(line.category));
  map.insert("unit", orNull(line.unit));
  map.insert("barcode", orNull(line.barcode));
  map.insert("updated_at", isoOrNow(line.updatedAt));
  map.insert("returned_quantity", line.returnedQuantity);
  map.insert("is_deleted", line.isDeleted);
  map.insert("is_sub_unit", line.isSubUnit);
  map.insert("unit_name", orNull(line.unitName));
  putWhenSet(map, "id", line.id);
}

}  // namespace InvoiceRecordFields
