#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "services/localdb/table_copy.h"

class SqliteConnection;

// The in-memory copies of whole cached tables, by table name. They live with the connection on the database
// worker and are touched only by its jobs, so a copy always changes in the same job as the rows it mirrors.
using MemoryCopies = QHash<QString, TableCopy>;

// One table's pulled records, for a full replacement.
struct APP_EXPORT TableRecords {
  QString table;
  QList<QJsonObject> records;
};

// The record cache (data_cache and its memory copies) as one job on the database worker sees it. Table names and
// record ids reach SQL only as bound parameters. Every record handed out is a copy: Qt's maps share their data
// until one side changes, so a caller may change what it receives without touching the cache.
class APP_EXPORT CacheStore {
 public:
  // Delete statements bind at most this many parameters each.
  static constexpr int kMaxBoundParameters = 500;

  CacheStore(SqliteConnection& connection, MemoryCopies& memory) : m_db(connection), m_memory(memory) {}

  // Every live record of the table (loading the table into memory first when needed).
  QList<QJsonObject> getCachedRecords(const QString& table);
  // Every record of the table, deleted ones included.
  QList<QJsonObject> getAllCachedRecords(const QString& table);
  // The live warehouse_stocks rows whose product_id is this one, in cache order, from the copy's index.
  QList<QJsonObject> getProductStockRows(const QString& productId);
  // The live records of one group, in cache order, from the copy's index: a person's invoices (by customer_id or
  // supplier_id) and ledger rows (person_id), an invoice's lines (sale_id, purchase_id), a product's movements and
  // stock rows (product_id), the products of a barcode (trimmed). Every live record of a table without an index.
  QList<QJsonObject> getGroupRecords(const QString& table, const QString& group);
  // The records as their reader builds them (Record::fromMap), each built once while its record stays unchanged:
  // every live one (deleted ones too when asked) in cache order, or those of one group (as getGroupRecords). Throws
  // as the reader does.
  // `before`, when given, orders them (stable: records it holds equal keep cache order).
  template <typename Record>
  QList<Record> getTypedRecords(const QString& table, bool includeDeleted, const std::optional<QString>& group,
                                bool (*before)(const Record&, const Record&) = nullptr);
  // The notes of the live vault rows whose text holds " - ", as a payment row's notes "<method> - <sale id>" do, in
  // cache order: read through their own index (MethodNotes), without loading the ledger.
  QStringList getPaymentRowNotes();
  // How many times the whole table was listed since it was loaded (diagnostics and tests).
  qint64 wholeTableCopies(const QString& table);
  // The first live product in cache order whose name, blanks and case aside, is this one: from an index over the
  // typed products, built at the first such look-up and kept until the table's next write.
  std::optional<ProductModel> productByName(const QString& name);
  // The next serial of the pair among every cached sale, deleted ones included (InvoiceSerials::SerialTally).
  int nextSaleSerial(bool isQuotation, const std::optional<QString>& prefix);
  // From memory when the table is loaded, else one single-row query; never loads the table.
  std::optional<QJsonObject> getCachedRecordById(const QString& table, const QString& recordId,
                                                 bool includeDeleted = false);
  // Whether the table has any record, deleted ones included; never loads the table.
  bool hasCachedData(const QString& table);

  void updateCacheRecord(const QString& table, const QString& recordId, const QJsonObject& record);
  // One batch; records without an id are skipped.
  void cacheRecords(const QString& table, const QList<QJsonObject>& records);
  // Marks the cached record deleted (nothing else changes); nothing happens when it is not cached.
  void softDeleteCacheRecord(const QString& table, const QString& recordId);
  // Moves the cached record, deleted or not, to another id (its "id" with it), replacing any record cached under
  // that id; nothing happens when it is not cached.
  void renameRecord(const QString& table, const QString& fromId, const QString& toId);
  void clearTableCache(const QString& table);
  void clearAllRecords();
  // Empties the table's cache except the records whose id is one of `keptIds`.
  void clearTableExcept(const QString& table, const QSet<QString>& keptIds);

  // Full replacement of each named table, in one transaction, sparing every record with an unsynced operation.
  void replaceDataCacheSafely(const QList<TableRecords>& tables);
  // Incremental merge of pulled records, in one transaction, sparing every record with an unsynced operation.
  void mergeDataCacheRecords(const QString& table, const QList<QJsonObject>& records);

  // Loads the table into memory when it is not there yet, for a job about to read many of its records.
  void loadTable(const QString& table) { ensureTableLoaded(table); }
  void dropTableCopy(const QString& table) { m_memory.remove(table); }
  void dropAllCopies() { m_memory.clear(); }

 private:
  // With `build`, a load builds the live records' typed records as it decodes them.
  TableCopy& ensureTableLoaded(const QString& table, TableCopy::TypedBuilder build = nullptr,
                               const TableCopy::TypedBlock* block = nullptr);
  // The maps of these entries of the table, in order: decoded from the text an entry keeps, else from the row read
  // again.
  QList<QJsonObject> recordsOf(const QString& table, const QList<const TableCopy::Entry*>& entries);
  // The documents of these entries, in order: the text an entry keeps, else the row's, read again.
  QList<QByteArray> documentsOf(const QString& table, const QList<const TableCopy::Entry*>& entries);
  // Every live (or every, when asked) record of the table, counted as a whole listing.
  QList<QJsonObject> wholeTable(const QString& table, bool includeDeleted);
  // One batch of INSERT OR REPLACE, all rows with the same cached_at; returns the documents as written.
  QList<QByteArray> writeRows(const QString& table, const QList<std::pair<QString, QJsonObject>>& records,
                              const QDateTime& stamp);
  // Runs `sql`, whose "%1" stands for a list of placeholders, once per slice of `ids`, so that no statement binds
  // more than kMaxBoundParameters values (the leading parameters included).
  void deleteInSlices(const QString& sql, const QVariantList& leading, const QVariantList& ids);
  // Notes, for the store's change announcement, every table that has cached records now (before they go).
  void noteEveryCachedTable();

  SqliteConnection& m_db;
  MemoryCopies& m_memory;
};

namespace TypedBlocks {

template <typename Record>
std::shared_ptr<void> make(qsizetype rows) {
  auto block = std::make_shared<QList<Record>>();
  block->reserve(rows);
  TableCopy::preferLargePages(block->data(), std::size_t(rows) * sizeof(Record));
  // Copies of one default record: a record's own defaults may cost more than a copy (the time now, say).
  block->fill(Record(), rows);
  return block;
}

// The record of a stored document whose row has this record id: when the record's own id is the same, it holds the
// row's text of it, so that the copy keeps one text of each id.
template <typename Record>
Record read(const StoredFields& fields, const QString& id) {
  Record record = Record::fromStored(fields);
  if constexpr (requires { record.id == id; })
    if (record.id == id) record.id = id;
  return record;
}

template <typename Record>
const void* buildAt(void* block, qsizetype slot, const StoredFields& record, const QString& id) {
  // Through data(): the block is not shared, and its slots are written from several threads.
  Record* at = static_cast<QList<Record>*>(block)->data() + slot;
  *at = read<Record>(record, id);
  return at;
}

// The block as the list of these entries in their order, when their typed records are its records: each record is
// moved to its place within the block, the slots left over go, and each entry points at its record's new place.
// None when an entry's record is held elsewhere.
template <typename Record>
std::shared_ptr<const QList<Record>> ordered(std::shared_ptr<void> held,
                                             const QList<const TableCopy::Entry*>& entries) {
  if (!held) return nullptr;
  const auto block = std::static_pointer_cast<QList<Record>>(held);
  Record* const base = block->data();
  const qsizetype slotCount = block->size();
  // from[i]: the slot whose record goes to place i; the entries' slots first, in their order, then the others.
  std::vector<qsizetype> from;
  from.reserve(static_cast<std::size_t>(slotCount));
  std::vector<bool> taken(static_cast<std::size_t>(slotCount));
  for (const TableCopy::Entry* entry : entries) {
    const auto* record = static_cast<const Record*>(entry->typed.get());
    if (std::less<>()(record, base) || !std::less<>()(record, base + slotCount)) return nullptr;
    const qsizetype slot = record - base;
    if (taken[std::size_t(slot)]) return nullptr;
    taken[std::size_t(slot)] = true;
    from.push_back(slot);
  }
  for (qsizetype slot = 0; slot < slotCount; ++slot)
    if (!taken[std::size_t(slot)]) from.push_back(slot);
  // Each cycle of the permutation is walked once, moving every record once.
  std::vector<bool> placed(static_cast<std::size_t>(slotCount));
  for (qsizetype start = 0; start < slotCount; ++start) {
    if (placed[std::size_t(start)] || from[std::size_t(start)] == start) continue;
    Record moving = std::move(base[start]);
    qsizetype place = start;
    while (from[std::size_t(place)] != start) {
      base[place] = std::move(base[from[std::size_t(place)]]);
      placed[std::size_t(place)] = true;
      place = from[std::size_t(place)];
    }
    base[place] = std::move(moving);
    placed[std::size_t(place)] = true;
  }
  block->resize(entries.size());
  std::shared_ptr<const QList<Record>> list = block;
  for (qsizetype i = 0; i < entries.size(); ++i) entries[i]->typed = std::shared_ptr<const void>(list, &list->at(i));
  return list;
}

}  // namespace TypedBlocks

template <typename Record>
QList<Record> CacheStore::getTypedRecords(const QString& table, bool includeDeleted,
                                          const std::optional<QString>& group,
                                          bool (*before)(const Record&, const Record&)) {
  // Built as a changeable object, so that a list can take it over from the entry that alone holds it (below).
  static constexpr TableCopy::TypedReader kReader{
      [](const StoredFields& record, const QString& id) -> std::shared_ptr<const void> {
        return std::make_shared<Record>(TypedBlocks::read<Record>(record, id));
      },
      [](const QJsonObject& record) -> std::shared_ptr<const void> {
        return std::make_shared<Record>(Record::fromMap(record));
      },
  };
  const TableCopy::TypedBuilder build = &kReader;
  static constexpr TableCopy::TypedBlock kBlock{&TypedBlocks::make<Record>, &TypedBlocks::buildAt<Record>};
  TableCopy& copy = ensureTableLoaded(table, build, &kBlock);
  const TableCopy::ListingKey key{includeDeleted, reinterpret_cast<void (*)()>(before), build};
  if (!group) {
    if (const std::shared_ptr<const void> kept = copy.listing(key))
      return *static_cast<const QList<Record>*>(kept.get());
  }
  QList<const TableCopy::Entry*> entries = copy.listEntries(includeDeleted, group);
  const QList<const TableCopy::Entry*> missing = TableCopy::lackingTyped(entries, build);
  if (!missing.isEmpty()) TableCopy::buildTyped(missing, documentsOf(table, missing), build);
  // The entries are sorted rather than the records: a record is large, a pointer is not.
  if (before) {
    const auto precedes = [before](const TableCopy::Entry* a, const TableCopy::Entry* b) {
      return before(*static_cast<const Record*>(a->typed.get()), *static_cast<const Record*>(b->typed.get()));
    };
    // The order a stable sort gives, told apart from every other: equal records in cache order, which is the order
    // of the entries' places.
    const auto stably = [&precedes](const TableCopy::Entry* a, const TableCopy::Entry* b) {
      return precedes(a, b) || (!precedes(b, a) && a < b);
    };
    // Each pair of neighbours the kept order holds is checked again where a record was written since (all of them
    // when that is not known): the other pairs compare records as they were.
    const auto stillInOrder = [&stably](const TableCopy::KeptOrder& kept) {
      const QList<const TableCopy::Entry*>& order = kept.entries;
      if (!kept.rewritten) return std::is_sorted(order.begin(), order.end(), stably);
      return std::none_of(kept.rewritten->begin(), kept.rewritten->end(), [&](qsizetype at) {
        return (at > 0 && stably(order[at], order[at - 1])) ||
               (at + 1 < order.size() && stably(order[at + 1], order[at]));
      });
    };
    const std::optional<TableCopy::KeptOrder> kept = group ? std::nullopt : copy.order(key);
    if (kept && kept->entries.size() == entries.size() && stillInOrder(*kept))
      entries = kept->entries;
    else
      std::stable_sort(entries.begin(), entries.end(), precedes);
    if (!group) copy.keepOrder(key, entries);
  }
  if (!group) {
    // The first whole-table list is the load's block, when it holds every record listed.
    if (std::shared_ptr<const QList<Record>> listed =
            TypedBlocks::ordered<Record>(copy.takeLoadBlock(build), entries)) {
      copy.keepListing(key, listed);
      return *listed;
    }
  }
  // The entries come in the list's order, not where they lie: each is asked for a few places ahead of its turn.
  constexpr qsizetype kAhead = 8;
  const auto askAhead = [&entries](qsizetype i) {
    if (i + kAhead < entries.size()) __builtin_prefetch(entries[i + kAhead]);
  };
  auto records = std::make_shared<QList<Record>>();
  records->reserve(entries.size());
  for (qsizetype i = 0; i < entries.size(); ++i) {
    askAhead(i);
    const TableCopy::Entry* entry = entries[i];
    const auto* record = static_cast<const Record*>(entry->typed.get());
    // A whole-table list takes over the records that their entry alone holds (none kept them in a list yet), since
    // the entry will point into the list: moved, not copied.
    if (!group && entry->typed.use_count() == 1)
      records->append(std::move(*const_cast<Record*>(record)));
    else
      records->append(*record);
  }
  if (group) return *records;
  // The kept list holds the records from now on: each entry's typed record points into it, so a record is held once.
  const std::shared_ptr<const QList<Record>> listed = std::move(records);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    askAhead(i);
    entries[i]->typed = std::shared_ptr<const void>(listed, &listed->at(i));
  }
  copy.keepListing(key, listed);
  return *listed;
}
