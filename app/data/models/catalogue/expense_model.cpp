/*
 * Reads an expense from a JSON map or stored fields through one template, writes it back as a map,
 * and makes edited copies. Copying leaves the original expense unchanged.
 */
#include "data/models/catalogue/expense_model.h"

#include "data/models/creator_name.h"
#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
ExpenseModel read(const Map& map) {
  // The fallback category is the same text as the struct's own default, so a row without a
  // category and a newly built expense end up in the same group.
  return ExpenseModel{
      .id = text(map, "id"),
      .title = strictText(map, "title", QString()),
      .amount = RecordMap::amount(map, "amount"),
      .date = dateOrNow(map, "date"),
      .category = strictText(map, "category", QStringLiteral("عام")),
      .updatedAt = strictDate(map, "updated_at"),
      .isDeleted = strictFlag(map, "is_deleted", false),
      .createdBy = strictText(map, "created_by"),
      .createdByName = extractCreatorName(map),
  };
}

}  // namespace

ExpenseModel ExpenseModel::fromMap(const QJsonObject& map) {
  return read(map);
}

ExpenseModel ExpenseModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

QJsonObject ExpenseModel::toMap() const {
  QJsonObject map{
      {"title", title},
      {"amount", amount},
      {"date", date.toIsoString()},
      {"category", category},
      {"updated_at", isoOrNow(updatedAt)},
      {"is_deleted", isDeleted},
  };
  // These three keys are added only when set, so an expense without an id or creator does not send
  // them as null.
  putWhenSet(map, "id", id);
  putWhenSet(map, "created_by", createdBy);
  putWhenSet(map, "created_by_name", createdByName);
  return map;
}

// Each test asks whether a change is present, not whether it is zero or empty: an amount of 0
// replaces 50, and an empty title replaces the old one. The id, deletion flag and creator always
// carry over. The update time does not advance by itself; the caller must supply it.
ExpenseModel ExpenseModel::copyWith(const ExpenseChanges& changes) const {
  ExpenseModel copy = *this;
  if (changes.title) copy.title = *changes.title;
  if (changes.amount) copy.amount = *changes.amount;
  if (changes.category) copy.category = *changes.category;
  if (changes.date) copy.date = *changes.date;
  if (changes.updatedAt) copy.updatedAt = changes.updatedAt;
  return copy;
}
