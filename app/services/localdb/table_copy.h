#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "services/invoices/invoice_serials.h"

// The in-memory copy of one cached business table: record id -> record map, in insertion order (a replaced record
// keeps its place). A load inserts the rows in the order they were written, so "the first cached record" is stable.
// Each entry remembers whether the record is deleted, so list reads need no key look-up.
//
// A copy made with a group key also keeps its record ids by that key, so that the records of one group are found
// without a pass over the whole table; every write of the copy keeps the groups up to date.
class APP_EXPORT TableCopy {
 public:
  using GroupKey = QString (*)(const QJsonObject& record);

  struct Entry {
    QString id;
    QJsonObject record;
    bool deleted = false;
    bool removed = false;
    QString group;
  };

  explicit TableCopy(GroupKey groupKey = nullptr) : m_groupKey(groupKey) {}

  void reserve(qsizetype size);
  void put(const QString& id, const QJsonObject& record);
  void remove(const QString& id);
  const Entry* find(const QString& id) const;
  bool isEmpty() const { return m_index.isEmpty(); }
  qsizetype size() const { return m_index.size(); }

  // Copies of the records in insertion order; deleted ones only when asked.
  QList<QJsonObject> records(bool includeDeleted) const;

  // Entries in insertion order; removed entries are skipped by the caller (`removed`).
  const QList<Entry>& entries() const { return m_entries; }

  // The entries whose group key is `group`, deleted ones included, in insertion order. Only for a copy made with a
  // group key.
  QList<const Entry*> groupEntries(const QString& group) const;

  // The highest invoice serials among the records (for the sales copy): built at the first call, then kept up by
  // the records appended; any other write drops it, to be built again at the next call.
  const InvoiceSerials::SerialTally& serialTally();

 private:
  void compactWhenSparse();
  void leaveGroup(const Entry& entry);

  QList<Entry> m_entries;
  QHash<QString, qsizetype> m_index;
  GroupKey m_groupKey;
  QHash<QString, QList<QString>> m_groups;
  std::optional<InvoiceSerials::SerialTally> m_serialTally;
};
