#include "data/models/catalogue/person_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

PersonModel PersonModel::fromMap(const QJsonObject& map) {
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
