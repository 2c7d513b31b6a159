/*
 * Reads stock transfers and their lines from JSON maps and writes them back. A transfer's fromMap
 * passes each element of "items" to the line's own fromMap, so one malformed line makes the whole
 * transfer throw. Names of warehouses and products come from nested rows. What toMap returns is
 * therefore narrower than what was read: it holds a record's own columns only.
 */
#include "data/models/stock/stock_transfer_model.h"

#include <QJsonArray>

#include "core/errors.h"
#include "data/models/record_map.h"

using namespace RecordMap;

namespace {
// The "name" of an embedded row such as "from_warehouse" or "product": the row must be a map and the name a text
// when they are present.
std::optional<QString> embeddedName(const QJsonObject& map, const char* key) {
  const QJsonValue row = map.value(QLatin1String(key));
  if (isAbsent(row)) return std::nullopt;
  if (!row.isObject()) throw DataFormatError(QStringLiteral("The field \"%1\" must be a map").arg(QLatin1String(key)));
  // A row without a name gives none, just as a missing row does, but a name such as the number 12
  // throws.
  return strictText(row.toObject(), "name");
}

QList<StockTransferItemModel> transferItems(const QJsonObject& map) {
  // Checked by hand because RecordMap's list would read a value of the wrong kind as empty, and
  // the transfer would then seem to have no lines.
  const QJsonValue items = map.value(QLatin1String("items"));
  if (isAbsent(items)) return {};
  if (!items.isArray()) throw DataFormatError(QStringLiteral("The field \"items\" must be a list"));
  QList<StockTransferItemModel> result;
  for (const QJsonValue& item : items.toArray()) {
    if (!item.isObject()) throw DataFormatError(QStringLiteral("Every element of \"items\" must be a map"));
    result.append(StockTransferItemModel::fromMap(item.toObject()));
  }
  return result;
}
}  // namespace

StockTransferItemModel StockTransferItemModel::fromMap(const QJsonObject& map) {
  // Ids go through text, so a numeric id 12 reads "12". An absent product id becomes an empty text
  // and an unreadable quantity 0, neither raising an error.
  return StockTransferItemModel{
      .id = text(map, "id"),
      .transferId = text(map, "transfer_id"),
      .productId = text(map, "product_id", QString()),
      .quantity = amount(map, "quantity"),
      .createdAt = lenientDate(map, "created_at"),
      .productName = embeddedName(map, "product"),
  };
}

QJsonObject StockTransferItemModel::toMap() const {
  QJsonObject map{
      {"product_id", productId},
      {"quantity", quantity},
      {"created_at", orNull(createdAt)},
  };
  putWhenSet(map, "id", id);
  putWhenSet(map, "transfer_id", transferId);
  return map;
}

StockTransferModel StockTransferModel::fromMap(const QJsonObject& map) {
  // The two dates differ in strictness: an unparsable "date" throws and an absent one becomes the
  // time now, while an unparsable "updated_at" just gives none.
  return StockTransferModel{
      .id = text(map, "id"),
      .transferNumber = optionalCount(map, "transfer_number"),
      .fromWarehouseId = text(map, "from_warehouse_id", QString()),
      .toWarehouseId = text(map, "to_warehouse_id", QString()),
      .date = dateOrNow(map, "date"),
      .status = strictText(map, "status", QStringLiteral("completed")),
      .notes = text(map, "notes"),
      .createdBy = text(map, "created_by"),
      .isDeleted = strictFlag(map, "is_deleted", false),
      .updatedAt = lenientDate(map, "updated_at"),
      .syncId = text(map, "sync_id"),
      .items = transferItems(map),
      .fromWarehouseName = embeddedName(map, "from_warehouse"),
      .toWarehouseName = embeddedName(map, "to_warehouse"),
  };
}

QJsonObject StockTransferModel::toMap() const {
  QJsonObject map{
      {"from_warehouse_id", fromWarehouseId},
      {"to_warehouse_id", toWarehouseId},
      {"date", date.toIsoString()},
      {"status", status},
      {"notes", orNull(notes)},
      {"is_deleted", isDeleted},
      {"updated_at", orNull(updatedAt)},
  };
  // These keys are left out when unset, whereas unset notes and update time stay in the map as
  // null.
  putWhenSet(map, "id", id);
  putWhenSet(map, "transfer_number", transferNumber);
  putWhenSet(map, "created_by", createdBy);
  putWhenSet(map, "sync_id", syncId);
  return map;
}
