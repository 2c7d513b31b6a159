#include "data/models/stock/warehouse_stock_model.h"

#include <bit>

#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
WarehouseStockModel read(const Map& map) {
  return WarehouseStockModel{
      .warehouseId = text(map, "warehouse_id", QString()),
      .productId = text(map, "product_id", QString()),
      .stock = amount(map, "stock"),
      .updatedAt = lenientDate(map, "updated_at"),
  };
}

// The same text, told at once where both hold the same storage (two readings of one record).
bool sameText(const QString& a, const QString& b) {
  return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

}  // namespace

WarehouseStockModel WarehouseStockModel::fromMap(const QJsonObject& map) {
  return read(map);
}

WarehouseStockModel WarehouseStockModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

std::optional<std::vector<qsizetype>> WarehouseStockModel::figuresWritten(const QList<WarehouseStockModel>& now,
                                                                          const QList<WarehouseStockModel>& before) {
  if (now.size() != before.size()) return std::nullopt;
  std::vector<qsizetype> written;
  for (qsizetype i = 0; i < now.size(); ++i) {
    const WarehouseStockModel& row = now.at(i);
    const WarehouseStockModel& was = before.at(i);
    if (!sameText(row.productId, was.productId) || !sameText(row.warehouseId, was.warehouseId)) return std::nullopt;
    // By their bits: -0 is another figure than 0 to whoever takes it over.
    if (std::bit_cast<quint64>(row.stock) != std::bit_cast<quint64>(was.stock)) written.push_back(i);
  }
  return written;
}
