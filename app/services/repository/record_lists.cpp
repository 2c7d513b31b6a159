#include "services/repository/record_lists.h"

namespace RecordLists {

bool ledgerOrder(const VaultTransactionModel& a, const VaultTransactionModel& b) {
  if (a.date != b.date) return a.date > b.date;
  return a.id.value_or(QString()) > b.id.value_or(QString());
}

bool byName(const ProductModel& a, const ProductModel& b) {
  return a.name < b.name;
}

QList<PersonModel> persons(const QList<QJsonObject>& documents, const std::optional<QString>& type) {
  QList<PersonModel> persons = toRecords<PersonModel>(documents);
  if (type) persons.removeIf([&type](const PersonModel& person) { return person.type != *type; });
  std::ranges::sort(persons, {}, &PersonModel::name);
  return persons;
}

}  // namespace RecordLists
