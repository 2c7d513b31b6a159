#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "services/rules/invoice_serials.h"

// The in-memory copy of one cached business table: record id -> record, in insertion order (a replaced record
// keeps its place). A load inserts the rows in the order they were written, so "the first cached record" is stable.
// Each entry remembers whether the record is deleted, so list reads need no key look-up.
//
// An entry keeps its record as the compact JSON text the store holds, not as a map: a map takes several times the
// text's memory. Once the entry has its typed record, the one most readers want, it keeps that alone: the few readers
// that want the map read the row again (CacheStore), which costs about what decoding kept text would.
//
// A copy made with a group key also keeps its record ids by that key, so that the records of one group are found
// without a pass over the whole table; every write of the copy keeps the groups up to date.
//
// The typed record (a SaleModel of a sale) is built once, at the load when a typed reader loads the table or at the
// first read that needs it, and dropped when the record changes, so that a list read copies records instead of
// decoding every document again.
//
// A whole-table list, as a reader asks for it (live or every record, in its order), is built once and kept until the
// next write of the table: later reads hand out that same list, implicitly shared, and copy no record. A list handed
// out never changes: a write drops the copy's reference and the next read builds a new list.
class APP_EXPORT TableCopy {
 public:
  using GroupKey = QString (*)(const QJsonObject& record);
  // Builds an entry's typed record from its map; throws as the record's reader does.
  using TypedBuilder = std::shared_ptr<const void> (*)(const QJsonObject& record);

  struct Entry {
    QString id;
    // The record's text until its typed record is built, then empty.
    mutable QByteArray document;
    bool deleted = false;
    bool removed = false;
    QString group;
    mutable std::shared_ptr<const void> typed;
    mutable TypedBuilder typedBy = nullptr;
  };

  // What a whole-table list was asked with: live or every record, the order, and the typed reader.
  struct ListingKey {
    bool includeDeleted = false;
    void (*order)() = nullptr;
    TypedBuilder build = nullptr;
    friend bool operator==(const ListingKey&, const ListingKey&) = default;
  };

  // A document that a load could not read: its record id and why.
  struct Unreadable {
    QString id;
    QString error;
  };

  explicit TableCopy(GroupKey groupKey = nullptr) : m_groupKey(groupKey) {}

  // Gives the next stored row (its record id and document) and true, or false after the last row.
  using RowReader = std::function<bool(QString& id, QByteArray& document)>;

  // Fills an empty copy with the rows `next` reads, in order, decoding each once; for a long table, helper threads
  // decode the rows already read while the next ones are read. With `build`, the live records get their typed record
  // from the same decoding. Returns the documents that are not a JSON object, which are left out.
  std::vector<Unreadable> load(const RowReader& next, TypedBuilder build);
  // `document` is the record's compact JSON text, as written to the store.
  void put(const QString& id, const QJsonObject& record, const QByteArray& document);
  void remove(const QString& id);
  const Entry* find(const QString& id) const;
  bool isEmpty() const { return m_index.isEmpty(); }
  qsizetype size() const { return m_index.size(); }

  // How many times the whole table's maps were listed (diagnostics and tests: a look-up must not).
  qint64 wholeCopies() const { return m_wholeCopies; }
  void countWholeCopy() const { ++m_wholeCopies; }

  // The live (or every, when asked) entries of the table, or of one group when the copy has a group key.
  QList<const Entry*> listEntries(bool includeDeleted, const std::optional<QString>& group) const;
  // These documents decoded, in order (on several threads for a long list); an unreadable one gives an empty map.
  static QList<QJsonObject> decodeAll(const QList<QByteArray>& documents);
  // The entries without their typed record from `build`.
  static QList<const Entry*> lackingTyped(const QList<const Entry*>& entries, TypedBuilder build);
  // Builds each entry's typed record from its map (maps[i] is entries[i]'s) on several threads when there are many,
  // and lets the entry's text go. A record that `build` refuses throws its error once the others are built.
  static void buildTyped(const QList<const Entry*>& entries, const QList<QJsonObject>& maps, TypedBuilder build);

  // The list kept for this key since the last write (a QList of the reader's records), or none.
  std::shared_ptr<const void> listing(const ListingKey& key) const;
  void keepListing(const ListingKey& key, std::shared_ptr<const void> records) const;

  // Entries in insertion order; removed entries are skipped by the caller (`removed`).
  const QList<Entry>& entries() const { return m_entries; }

  // The entries whose group key is `group`, deleted ones included, in insertion order. Only for a copy made with a
  // group key.
  QList<const Entry*> groupEntries(const QString& group) const;

  // The highest invoice serials among the records (for the sales copy), once the store has built it; kept up by
  // the records appended, dropped by any other write, to be built again.
  std::optional<InvoiceSerials::SerialTally>& serialTally() { return m_serialTally; }

 private:
  void compactWhenSparse();
  void leaveGroup(const Entry& entry);

  QList<Entry> m_entries;
  QHash<QString, qsizetype> m_index;
  GroupKey m_groupKey;
  QHash<QString, QList<QString>> m_groups;
  std::optional<InvoiceSerials::SerialTally> m_serialTally;
  mutable std::vector<std::pair<ListingKey, std::shared_ptr<const void>>> m_listings;
  mutable qint64 m_wholeCopies = 0;
};
