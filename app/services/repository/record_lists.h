#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"

// How the readers turn cached documents into records and order them.
namespace RecordLists {

template <typename Record>
QList<Record> toRecords(const QList<QJsonObject>& documents) {
  QList<Record> records;
  records.reserve(documents.size());
  for (const QJsonObject& document : documents) records.append(Record::fromMap(document));
  return records;
}

template <typename Record>
std::optional<Record> toRecord(const std::optional<QJsonObject>& document) {
  if (!document) return std::nullopt;
  return Record::fromMap(*document);
}

// The orders the readers hand lists out in, for CacheStore::getTypedRecords.
template <typename Record>
bool newestFirst(const Record& a, const Record& b) {
  return a.date > b.date;
}
// Newest first; rows of the same time by id, descending.
bool ledgerOrder(const VaultTransactionModel& a, const VaultTransactionModel& b);
bool byName(const ProductModel& a, const ProductModel& b);
bool byName(const PersonModel& a, const PersonModel& b);

// The records whose value passes `keep`; the list itself when `wanted` is unset (no copy of a shared list).
template <typename Record, typename Value, typename Keep>
QList<Record> where(const QList<Record>& records, const std::optional<Value>& wanted, Keep keep) {
  if (!wanted) return records;
  QList<Record> kept;
  for (const Record& record : records)
    if (keep(record, *wanted)) kept.append(record);
  return kept;
}

}  // namespace RecordLists
