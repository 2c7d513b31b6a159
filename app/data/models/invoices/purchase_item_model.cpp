#include "data/models/invoices/purchase_item_model.h"

#include "data/models/invoices/invoice_record_fields.h"
#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
PurchaseItemModel read(const Map& map) {
  PurchaseItemModel line;
  InvoiceRecordFields::readLine(line, map);
  line.salePrice = amount(map, "sale_price");
  line.conversionFactor = factor(map, "conversion_factor");
  return line;
}

}  // namespace

PurchaseItemModel PurchaseItemModel::fromMap(const QJsonObject& map) {
  return read(map);
}

PurchaseItemModel PurchaseItemModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

QJsonObject PurchaseItemModel::toMap() const {
  QJsonObject map{
      {"sale_price", salePrice},
      {"conversion_factor", conversionFactor},
  };
  InvoiceRecordFields::writeLine(*this, map);
  return map;
}
