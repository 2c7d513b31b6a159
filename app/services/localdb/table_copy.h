#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/models/stored_fields.h"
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
  // The field whose text form a copy groups its records by, trimmed when asked (a customer's sales, a barcode's
  // products); none without a field.
  struct GroupKey {
    const char* field = nullptr;
    bool trimmed = false;
  };
  // How an entry's typed record is built: from its stored document's fields, or from its map where the stored reader
  // refused the text (StoredReader::read); each throws as the record's reader does. `id` is the entry's record id,
  // whose text the record shares when its own id is the same.
  struct TypedReader {
    std::shared_ptr<const void> (*fromStored)(const StoredFields& record, const QString& id);
    std::shared_ptr<const void> (*fromMap)(const QJsonObject& record);
  };
  using TypedBuilder = const TypedReader*;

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

  TableCopy() = default;
  explicit TableCopy(GroupKey groupKey) : m_groupKey(groupKey) {}

  // Takes one stored row: its record id and document, valid only during the call.
  using RowVisitor = std::function<void(QByteArrayView id, QByteArrayView document)>;
  // Reads the rows of one chunk of the table, in order, handing each to the visitor; `thread` (0 for the calling one)
  // tells which of the load's threads reads it, so that each can keep a connection of its own.
  using ChunkReader = std::function<void(int thread, int chunk, const RowVisitor& row)>;

  // How a load builds typed records in one block (a QList of the record type, one slot a row) instead of one
  // allocation each: the first whole-table list is then the block itself, put in order (CacheStore::getTypedRecords).
  struct TypedBlock {
    // A block of `rows` default records.
    std::shared_ptr<void> (*make)(qsizetype rows);
    // Builds the stored document's record into the slot (each slot once, from any thread) and gives its address;
    // throws as the record's reader does. `id` as for TypedReader::fromStored.
    const void* (*buildAt)(void* block, qsizetype slot, const StoredFields& record, const QString& id);
  };

  // Fills an empty copy with the rows of the table's chunks, in chunk order and each chunk's order, reading each row
  // once (StoredReader, straight from the text), on up to `threads` threads (the calling one and helpers) that take
  // the chunks in turn. With `build`, the live records get their typed record from the same reading, in `block` when
  // given. `expectedRows` sizes the entries and the block. Returns the documents that are not a JSON object, which are
  // left out.
  std::vector<Unreadable> load(int chunks, int threads, const ChunkReader& read, TypedBuilder build,
                               const TypedBlock* block, qsizetype expectedRows);
  // The block the load built typed records in with `build`, handed over once; none when it built none.
  std::shared_ptr<void> takeLoadBlock(TypedBuilder build);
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
  // Builds each entry's typed record straight from its document (documents[i] is entries[i]'s; an unreadable one
  // reads as an empty map) on several threads when there are many, and lets the entry's text go. A record that
  // `build` refuses throws its error once the others are built.
  static void buildTyped(const QList<const Entry*>& entries, const QList<QByteArray>& documents, TypedBuilder build);

  // Asks the system to back this memory with large pages (Linux), so that the first touch of a block of tens of MiB
  // takes a few page faults rather than thousands.
  static void preferLargePages(void* data, std::size_t bytes);

  // The list kept for this key since the last write (a QList of the reader's records), or none.
  std::shared_ptr<const void> listing(const ListingKey& key) const;
  void keepListing(const ListingKey& key, std::shared_ptr<const void> records) const;
  // The entries of the last list of this key in its order, kept across the writes that change records in place (no
  // record added, removed, deleted or brought back since), or none: a list read again after such a write is most
  // often still in that order, which a check of the records written since tells where a sort takes many passes.
  struct KeptOrder {
    QList<const Entry*> entries;
    // The positions in `entries` of the records written in place since the order was kept (a position may come more
    // than once); none when too many were written to tell, and then every record is checked.
    std::optional<std::vector<qsizetype>> rewritten;
  };
  std::optional<KeptOrder> order(const ListingKey& key) const;
  void keepOrder(const ListingKey& key, const QList<const Entry*>& entries) const;

  // Entries in insertion order; removed entries are skipped by the caller (`removed`).
  const QList<Entry>& entries() const { return m_entries; }

  // The entries whose group key is `group`, deleted ones included, in insertion order. Only for a copy made with a
  // group key.
  QList<const Entry*> groupEntries(const QString& group) const;

  // The highest invoice serials among the records (for the sales copy), once the store has built it; kept up by
  // the records appended, dropped by any other write, to be built again.
  std::optional<InvoiceSerials::SerialTally>& serialTally() { return m_serialTally; }

 private:
  // The record's group under the copy's key.
  template <typename Record>
  QString groupOf(const Record& record) const;
  void compactWhenSparse();
  void leaveGroup(const Entry& entry);
  void dropOrders();

  QList<Entry> m_entries;
  QHash<QString, qsizetype> m_index;
  GroupKey m_groupKey;
  QHash<QString, QList<QString>> m_groups;
  std::optional<InvoiceSerials::SerialTally> m_serialTally;
  std::shared_ptr<void> m_loadBlock;
  TypedBuilder m_loadBlockBuild = nullptr;
  mutable std::vector<std::pair<ListingKey, std::shared_ptr<const void>>> m_listings;
  struct Order {
    ListingKey key;
    std::vector<qsizetype> places;     // the entries' places in m_entries, which stay while no entry comes or goes
    std::vector<qsizetype> positions;  // by place: its position in `places`, -1 for none
    quint64 from;                      // the number of the first write in place after it was kept
  };
  mutable std::vector<Order> m_orders;
  // The places of the records written in place while an order is kept, in the order of the writes, numbered on from
  // m_rewrittenBase; dropped when it grows long, the orders kept before it then checking every record.
  std::vector<qsizetype> m_rewritten;
  quint64 m_rewrittenBase = 0;
  mutable qint64 m_wholeCopies = 0;
};
