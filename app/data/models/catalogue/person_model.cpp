/*
 * Reads a customer or supplier from a JSON map or stored fields through one template and writes it
 * back as a map.
 */
#include "data/models/catalogue/person_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
PersonModel read(const Map& map) {
  // The opening balance and the balance are read independently; neither is computed from or
  // checked against the other.
  return PersonModel{
      .id = text(map, "id"),
      .name = strictText(map, "name", QString()),
      .phone = strictText(map, "phone", QString()),
      .type = strictText(map, "type", QStringLiteral("customer")),
      .address = strictText(map, "address"),
      .openingBalance = amount(map, "opening_balance"),
      .balance = amount(map, "balance"),
      .updatedAt = strictDate(map, "updated_at"),
      .isDeleted = strictFlag(map, "is_deleted", false),
  };
}

}  // namespace

PersonModel PersonModel::fromMap(const QJsonObject& map) {
  return read(map);
}

PersonModel PersonModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

// Both balances are written exactly as held, so code that changes one must bring the other into
// line itself. The address key stays present when unset, so clearing an address is visible in the
// written map.
QJsonObject PersonModel::toMap() const {
  QJsonObject map{
      {"name", name},
      {"phone", phone},
      {"type", type},
      {"address", orNull(address)},
      {"opening_balance", openingBalance},
      {"balance", balance},
      {"updated_at", isoOrNow(updatedAt)},
      {"is_deleted", isDeleted},
  };
  putWhenSet(map, "id", id);
  return map;
}
