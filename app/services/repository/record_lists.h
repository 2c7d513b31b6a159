#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"

// How the readers turn cached documents into records: on the documents first, so that only the kept ones are read.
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

template <typename Record>
void sortNewestFirst(QList<Record>& records) {
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.date > b.date; });
}

// The documents whose key, read as text, equals the wanted value; no value keeps them all.
QList<QJsonObject> whereText(const QList<QJsonObject>& documents, const char* key,
                             const std::optional<QString>& wanted);

// The persons of a type (every type when none), by name.
QList<PersonModel> persons(const QList<QJsonObject>& documents, const std::optional<QString>& type);

// The ledger rows of a person (every row when none), newest first; rows of the same time by id, descending.
QList<VaultTransactionModel> ledgerRows(const QList<QJsonObject>& documents, const std::optional<QString>& personId);

}  // namespace RecordLists
