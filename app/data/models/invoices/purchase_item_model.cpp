#include "data/models/invoices/purchase_item_model.h"

#include "data/models/invoices/invoice_record_fields.h"
#include "data/models/record_map.h"

using namespace RecordMap;

PurchaseItemModel PurchaseItemModel::fromMap(const QJsonObject& map) {
  PurchaseItemModel line;
  InvoiceRecordFields::readLine(line, map);
  line.salePrice = amount(map, "sale_price");
  line.conversionFactor = factor(map, "conversion_factor");
  return line;
}

QJsonObject PurchaseItemModel::toMap() const {
  QJsonObject map{
      {"sale_price", salePrice},
      {"conversion_factor", conversionFactor},
  };
  InvoiceRecordFields::writeLine(*this, map);
  return map;
}
