#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// The in-memory copy of one cached business table: record id -> record map, in insertion order (a replaced record
// keeps its place). A load inserts the rows in the order they were written, so "the first cached record" is stable.
// Each entry remembers whether the record is deleted, so list reads need no key look-up.
class TableCopy {
 public:
  struct Entry {
    QString id;
    QJsonObject record;
    bool deleted = false;
    bool removed = false;
  };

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

 private:
  void compactWhenSparse();

  QList<Entry> m_entries;
  QHash<QString, qsizetype> m_index;
};
