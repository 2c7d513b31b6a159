/*
 * Reads and writes a sale line: InvoiceRecordFields handles what it shares with a purchase line,
 * and the price, price type, warehouse and carton factor are added here.
 */
#include "data/models/invoices/sale_item_model.h"

#include "data/models/invoices/invoice_record_fields.h"
#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
SaleItemModel read(const Map& map) {
  SaleItemModel line;
  InvoiceRecordFields::readLine(line, map);
  line.price = amount(map, "price");
  // A line without a price type counts as retail, the same default as the struct's own.
  line.priceType = text(map, "price_type", QStringLiteral("retail"));
  line.warehouseId = text(map, "warehouse_id");
  // A factor of 0 becomes 1, so that converting cartons to base units does not wipe out the
  // quantity.
  line.conversionFactor = factor(map, "conversion_factor");
  return line;
}

}  // namespace

SaleItemModel SaleItemModel::fromMap(const QJsonObject& map) {
  return read(map);
}

SaleItemModel SaleItemModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

QJsonObject SaleItemModel::toMap() const {
  QJsonObject map{
      {"price", price},
      {"price_type", priceType},
      {"warehouse_id", orNull(warehouseId)},
      {"conversion_factor", conversionFactor},
  };
  InvoiceRecordFields::writeLine(*this, map);
  return map;
}
