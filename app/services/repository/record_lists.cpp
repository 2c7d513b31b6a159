#include "services/repository/record_lists.h"

#include "data/models/record_map.h"

namespace RecordLists {

QList<QJsonObject> whereText(const QList<QJsonObject>& documents, const char* key,
                             const std::optional<QString>& wanted) {
  if (!wanted) return documents;
  QList<QJsonObject> kept;
  for (const QJsonObject& document : documents)
    if (RecordMap::text(document, key) == wanted) kept.append(document);
  return kept;
}

QList<PersonModel> persons(const QList<QJsonObject>& documents, const std::optional<QString>& type) {
  QList<PersonModel> persons = toRecords<PersonModel>(documents);
  if (type) persons.removeIf([&type](const PersonModel& person) { return person.type != *type; });
  std::ranges::sort(persons, {}, &PersonModel::name);
  return persons;
}

QList<VaultTransactionModel> ledgerRows(const QList<QJsonObject>& documents, const std::optional<QString>& personId) {
  QList<VaultTransactionModel> rows = toRecords<VaultTransactionModel>(whereText(documents, "person_id", personId));
  std::sort(rows.begin(), rows.end(), [](const VaultTransactionModel& a, const VaultTransactionModel& b) {
    if (a.date != b.date) return a.date > b.date;
    return a.id.value_or(QString()) > b.id.value_or(QString());
  });
  return rows;
}

}  // namespace RecordLists
