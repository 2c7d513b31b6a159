#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "app_export.h"
#include "services/rules/invoice_serials.h"

// The in-memory copy of one cached business table: record id -> record map, in insertion order (a replaced record
// keeps its place). A load inserts the rows in the order they were written, so "the first cached record" is stable.
// Each entry remembers whether the record is deleted, so list reads need no key look-up.
//
// A copy made with a group key also keeps its record ids by that key, so that the records of one group are found
// without a pass over the whole table; every write of the copy keeps the groups up to date.
//
// Each entry also keeps the typed record its readers build from the map (a SaleModel of a sale), built once at the
// first read that needs it and dropped when the record changes, so that a list read copies records instead of
// reading every map again.
class APP_EXPORT TableCopy {
 public:
  using GroupKey = QString (*)(const QJsonObject& record);
  // Builds an entry's typed record from its map; throws as the record's reader does.
  using TypedBuilder = std::shared_ptr<const void> (*)(const QJsonObject& record);

  struct Entry {
    QString id;
    QJsonObject record;
    bool deleted = false;
    bool removed = false;
    QString group;
    mutable std::shared_ptr<const void> typed;
    mutable TypedBuilder typedBy = nullptr;
  };

  explicit TableCopy(GroupKey groupKey = nullptr) : m_groupKey(groupKey) {}

  void reserve(qsizetype size);
  void put(const QString& id, const QJsonObject& record);
  void remove(const QString& id);
  const Entry* find(const QString& id) const;
  bool isEmpty() const { return m_index.isEmpty(); }
  qsizetype size() const { return m_index.size(); }

  // Copies of the records in insertion order; deleted ones only when asked. Counted by wholeCopies().
  QList<QJsonObject> records(bool includeDeleted) const;
  // How many times records() has listed the whole table (diagnostics and tests: a look-up must not).
  qint64 wholeCopies() const { return m_wholeCopies; }

  // The live (or every, when asked) entries of the table, or of one group when the copy has a group key.
  QList<const Entry*> listEntries(bool includeDeleted, const std::optional<QString>& group) const;
  // Makes sure each entry has its typed record from `build`, building the missing ones (on several threads when
  // many are missing). A record that `build` refuses throws its error once the others are built.
  static void buildTyped(const QList<const Entry*>& entries, TypedBuilder build);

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
  mutable qint64 m_wholeCopies = 0;
};
