#include "services/localdb/cache_store.h"

#include <QHash>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/database/method_notes.h"
#include "data/database/sqlite_connection.h"
#include "data/models/record_map.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/record_json.h"
#include "services/localdb/snapshot_marks.h"
#include "services/localdb/sync_queue_store.h"
#include "services/rules/product_index.h"
#include "services/rules/vault_ledger.h"
#include "services/rules/warehouse_stock_rule.h"

namespace {

const QString kProducts = QStringLiteral("products");
const QString kWarehouseStocks = QStringLiteral("warehouse_stocks");
const QString kSales = QStringLiteral("sales");
// A load of this many rows hands the memory its decoding freed back to the system.
constexpr qsizetype kTrimAfterRows = 4096;

void logUnreadable(const QString& recordId, const QString& error) {
  qCDebug(lcDb).noquote() << "[LocalDbService]"
                          << QStringLiteral("Record %1 is not readable JSON: %2").arg(recordId, error);
}

bool hasValue(const QJsonValue& value) {
  return !value.isNull() && !value.isUndefined();
}

// The (warehouse, product) pair of a warehouse stock row; empty when either is missing.
QString stockPairKey(const QJsonObject& record) {
  const QJsonValue warehouse = record.value(QLatin1String("warehouse_id"));
  const QJsonValue product = record.value(QLatin1String("product_id"));
  if (!hasValue(warehouse) || !hasValue(product)) return {};
  return valueText(warehouse) + u'_' + valueText(product);
}

QString stockProductKey(const QJsonObject& record) {
  return RecordMap::text(record, "product_id", QString());
}

// This device's unsent stock changes of a table whose pulled rows carry stock, summed by the row they move: a product
// by its id, a warehouse row by its (warehouse, product) pair. Empty for every other table.
QHash<QString, double> pendingStockByRow(SyncQueueStore& queue, const QString& table) {
  QHash<QString, double> sums;
  if (table != kProducts && table != kWarehouseStocks) return sums;
  for (const QJsonObject& change : queue.pendingStockChanges(table)) {
    const QJsonValue delta = change.value(QLatin1String("delta"));
    const QString key = table == kProducts ? stockProductKey(change) : stockPairKey(change);
    if (delta.isDouble() && !key.isEmpty()) sums[key] += delta.toDouble();
  }
  return sums;
}

// A pulled row with the unsent changes of its stock laid over the backend's figure, so that the stock shown does not
// jump back while a sale waits to be pushed. A warehouse row stays within the range the stock rule keeps it in.
QJsonObject withPendingStock(const QString& table, QJsonObject record, const QHash<QString, double>& pending) {
  if (pending.isEmpty()) return record;
  const auto found = pending.constFind(table == kProducts ? recordIdOf(record) : stockPairKey(record));
  if (found == pending.constEnd()) return record;
  double stock = record.value(QLatin1String("stock")).toDouble() + *found;
  if (table == kWarehouseStocks) stock = std::clamp(stock, 0.0, WarehouseStockRule::kMaxWarehouseStock);
  record.insert(QLatin1String("stock"), stock);
  return record;
}

// The copies that keep an index, by table: by the key's value as text, products by their barcode trimmed.
TableCopy newTableCopy(const QString& table) {
  if (table == kProducts) return TableCopy({"barcode", true});
  if (table == kWarehouseStocks || table == CacheTable::kMovements) return TableCopy({"product_id"});
  if (table == kSales) return TableCopy({"customer_id"});
  if (table == CacheTable::kPurchases) return TableCopy({"supplier_id"});
  if (table == CacheTable::kVault) return TableCopy({"person_id"});
  if (table == CacheTable::kSaleItems) return TableCopy({"sale_id"});
  if (table == CacheTable::kPurchaseItems) return TableCopy({"purchase_id"});
  return TableCopy();
}

// A table of this many rows or more is read by several threads, each on a connection of its own, a chunk of its id
// range at a time (a few chunks a thread, so that none waits long for the last); no more threads than the processors
// this process may run on, since each one costs a connection, a heap and their memory.
constexpr qint64 kRowsPerThread = 2048;
constexpr qint64 kMaxThreads = 6;
constexpr qint64 kChunksPerThread = 4;
// A reader walks its chunks once in id order and visits no page twice: a small page cache serves it as well as the
// default one, in less memory that is new to the process. Its pages come as copies through the system's reads, not
// mapped into the process: a map saved the copies on one machine and cost more on another, a virtual machine whose
// page faults are dear, where the first touch of each mapped page cost more than its copy.
const QString kReaderCacheSize = QStringLiteral("PRAGMA cache_size = -256;");

// How one table's rows are read in the order of their cache id: over this connection, or, for a long table, in
// chunks of the id range over connections opened only to read. In write-ahead mode those read what is committed,
// which is all of the table unless this job's open transaction has written the cache: this worker alone writes the
// file.
class TableRows {
 public:
  TableRows(SqliteConnection& connection, const QString& table) : m_connection(connection), m_table(table) {
    SqliteStatement span =
        connection.prepare(QStringLiteral("SELECT count(*), min(id), max(id) FROM data_cache WHERE target_table = ?;"));
    span.bind(1, table);
    span.step();
    m_rows = span.int64(0);
    m_first = span.int64(1);
    const qint64 last = span.int64(2);
    m_path = connection.path();
    const bool othersSeeAll = !connection.inTransaction() || !connection.hasChanged(QStringLiteral("data_cache"));
    if (m_path.isEmpty() || !othersSeeAll) return;
    m_threads =
        std::clamp(m_rows / kRowsPerThread, qint64(1), std::min(kMaxThreads, qint64(QThread::idealThreadCount())));
    if (m_threads == 1) return;
    m_chunks = m_threads * kChunksPerThread;
    m_width = (last - m_first) / m_chunks + 1;
    m_readers.resize(std::size_t(m_threads));
  }

  qint64 rows() const { return m_rows; }
  int threads() const { return int(m_threads); }
  int chunks() const { return int(m_chunks); }

  // Reads one chunk's rows on the calling thread, which opens its connection at its first chunk.
  void read(int thread, int chunk, const TableCopy::RowVisitor& row) {
    if (m_chunks == 1) {
      SqliteStatement rows = m_connection.prepare(
          QStringLiteral("SELECT record_id, json_data FROM data_cache WHERE target_table = ? ORDER BY id;"));
      rows.bind(1, m_table);
      while (rows.step()) row(rows.utf8View(0), rows.utf8View(1));
      return;
    }
    std::unique_ptr<SqliteConnection>& reader = m_readers[std::size_t(thread)];
    if (!reader) {
      reader = std::make_unique<SqliteConnection>(m_path, SqliteConnection::Access::ReadOnly);
      reader->exec(kReaderCacheSize);
    }
    SqliteStatement rows = reader->prepare(QStringLiteral(
        "SELECT record_id, json_data FROM data_cache WHERE target_table = ? AND id >= ? AND id < ? ORDER BY id;"));
    rows.bind(1, m_table).bind(2, m_first + chunk * m_width).bind(3, m_first + (chunk + 1) * m_width);
    while (rows.step()) row(rows.utf8View(0), rows.utf8View(1));
  }

 private:
  SqliteConnection& m_connection;
  QString m_table;
  QString m_path;
  qint64 m_rows = 0;
  qint64 m_first = 0;
  qint64 m_width = 0;
  qint64 m_threads = 1;
  qint64 m_chunks = 1;
  std::vector<std::unique_ptr<SqliteConnection>> m_readers;
};

}  // namespace

TableCopy& CacheStore::ensureTableLoaded(const QString& table, TableCopy::TypedBuilder build,
                                         const TableCopy::TypedBlock* block) {
  auto found = m_memory.find(table);
  if (found != m_memory.end()) return *found;

  TableCopy copy = newTableCopy(table);
  {
    TableRows rows(m_db, table);
    const auto read = [&rows](int thread, int chunk, const TableCopy::RowVisitor& row) {
      rows.read(thread, chunk, row);
    };
    for (const TableCopy::Unreadable& document :
         copy.load(rows.chunks(), rows.threads(), read, build, block, rows.rows()))
      logUnreadable(document.id, document.error);
  }
#ifdef __GLIBC__
  // What the reading freed (its passing texts, the maps of the few texts read as maps) lies among the records kept, on
  // the heaps of several threads; glibc keeps such pages for the process unless asked to hand them back.
  if (copy.size() >= kTrimAfterRows) malloc_trim(0);
#endif
  return *m_memory.insert(table, std::move(copy));
}

QList<QJsonObject> CacheStore::wholeTable(const QString& table, bool includeDeleted) {
  const TableCopy& copy = ensureTableLoaded(table);
  copy.countWholeCopy();
  return recordsOf(table, copy.listEntries(includeDeleted, std::nullopt));
}

namespace {
// Rows to read again are looked up one by one, unless they are a good share of the table (a whole-table read):
// then one pass over the table's rows is cheaper.
constexpr qsizetype kReadRowsOneByOne = 64;
constexpr qsizetype kPassFromShareOfTable = 4;
}  // namespace

QList<QJsonObject> CacheStore::recordsOf(const QString& table, const QList<const TableCopy::Entry*>& entries) {
  return TableCopy::decodeAll(documentsOf(table, entries));
}

QList<QByteArray> CacheStore::documentsOf(const QString& table, const QList<const TableCopy::Entry*>& entries) {
  QList<QByteArray> documents(entries.size());
  QHash<QString, qsizetype> unkept;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (entries[i]->document.isEmpty())
      unkept.insert(entries[i]->id, i);
    else
      documents[i] = entries[i]->document;
  }
  const auto copy = m_memory.constFind(table);
  const qsizetype tableRows = copy == m_memory.constEnd() ? 0 : copy->size();
  if (unkept.size() > kReadRowsOneByOne && unkept.size() * kPassFromShareOfTable >= tableRows) {
    SqliteStatement rows =
        m_db.prepare(QStringLiteral("SELECT record_id, json_data FROM data_cache WHERE target_table = ?;"));
    rows.bind(1, table);
    while (rows.step()) {
      const auto wanted = unkept.constFind(rows.text(0));
      if (wanted != unkept.constEnd()) documents[*wanted] = rows.utf8(1);
    }
  } else if (!unkept.isEmpty()) {
    SqliteStatement row = m_db.prepare(
        QStringLiteral("SELECT json_data FROM data_cache WHERE target_table = ? AND record_id = ? LIMIT 1;"));
    for (auto it = unkept.constBegin(); it != unkept.constEnd(); ++it) {
      row.bind(1, table).bind(2, it.key());
      if (row.step()) documents[it.value()] = row.utf8(0);
      row.reset();
    }
  }
  return documents;
}

QList<QJsonObject> CacheStore::getCachedRecords(const QString& table) {
  return wholeTable(table, false);
}

QList<QJsonObject> CacheStore::getAllCachedRecords(const QString& table) {
  return wholeTable(table, true);
}

QList<QJsonObject> CacheStore::getProductStockRows(const QString& productId) {
  QList<const TableCopy::Entry*> rows = ensureTableLoaded(kWarehouseStocks).groupEntries(productId);
  rows.removeIf([](const TableCopy::Entry* entry) { return entry->deleted; });
  return recordsOf(kWarehouseStocks, rows);
}

QList<QJsonObject> CacheStore::getGroupRecords(const QString& table, const QString& group) {
  return recordsOf(table, ensureTableLoaded(table).listEntries(false, group));
}

QStringList CacheStore::getPaymentRowNotes() {
  SqliteStatement statement = m_db.prepare(MethodNotes::notesQuery());
  QStringList notes;
  while (statement.step()) notes.append(statement.text(0));
  return notes;
}

namespace {
// What the products' index by name is kept under among the copy's listings.
void productNamesListing() {}
}  // namespace

std::optional<ProductModel> CacheStore::productByName(const QString& name) {
  const QList<ProductModel> products = getTypedRecords<ProductModel>(kProducts, false, std::nullopt);
  const TableCopy& copy = ensureTableLoaded(kProducts);
  const TableCopy::ListingKey key{false, &productNamesListing, nullptr};
  auto index = std::static_pointer_cast<const ProductIndex>(copy.listing(key));
  if (!index) {
    index = std::make_shared<const ProductIndex>(products);
    copy.keepListing(key, index);
  }
  const ProductModel* product = index->byNameKey(name);
  return product ? std::optional<ProductModel>(*product) : std::nullopt;
}

qint64 CacheStore::wholeTableCopies(const QString& table) {
  const auto loaded = m_memory.constFind(table);
  return loaded == m_memory.constEnd() ? 0 : loaded->wholeCopies();
}

int CacheStore::nextSaleSerial(bool isQuotation, const std::optional<QString>& prefix) {
  TableCopy& sales = ensureTableLoaded(kSales);
  std::optional<InvoiceSerials::SerialTally>& tally = sales.serialTally();
  if (!tally) {
    tally.emplace();
    for (const QJsonObject& sale : recordsOf(kSales, sales.listEntries(true, std::nullopt))) tally->add(sale);
  }
  return tally->next(isQuotation, prefix);
}

std::optional<QJsonObject> CacheStore::getCachedRecordById(const QString& table, const QString& recordId,
                                                           bool includeDeleted) {
  const auto loaded = m_memory.constFind(table);
  if (loaded != m_memory.constEnd()) {
    const TableCopy::Entry* entry = loaded->find(recordId);
    if (!entry || (entry->deleted && !includeDeleted)) return std::nullopt;
    return recordsOf(table, {entry}).first();
  }

  const QVariant json =
      m_db.scalar(QStringLiteral("SELECT json_data FROM data_cache WHERE target_table = ? AND record_id = ? LIMIT 1;"),
                  {table, recordId});
  if (!json.isValid()) return std::nullopt;
  QString error;
  std::optional<QJsonObject> record = decodeRecord(json.toString().toUtf8(), &error);
  if (!record) {
    logUnreadable(recordId, error);
    return std::nullopt;
  }
  if (isDeletedRecord(*record) && !includeDeleted) return std::nullopt;
  return record;
}

bool CacheStore::hasCachedData(const QString& table) {
  const auto loaded = m_memory.constFind(table);
  if (loaded != m_memory.constEnd()) return !loaded->isEmpty();
  return m_db.scalar(QStringLiteral("SELECT 1 FROM data_cache WHERE target_table = ? LIMIT 1;"), {table}).isValid();
}

void CacheStore::updateCacheRecord(const QString& table, const QString& recordId, const QJsonObject& record) {
  const QList<QByteArray> documents = writeRows(table, {{recordId, record}}, Clock::nowUtc());
  const auto loaded = m_memory.find(table);
  if (loaded != m_memory.end()) loaded->put(recordId, record, documents.first());
}

// A replaced document keeps its row and so the row's number, by which a table is loaded: the order in which its
// records were first cached, which is the memory copy's own order, in every run.
QList<QByteArray> CacheStore::writeRows(const QString& table, const QList<std::pair<QString, QJsonObject>>& records,
                                        const QDateTime& stamp) {
  QList<QByteArray> documents;
  if (records.isEmpty()) return documents;
  m_db.noteRecordsChanged(table);
  documents.reserve(records.size());
  for (const auto& record : records) documents.append(encodeDocument(record.second));
  const bool marksSnapshots = SnapshotMarks::holdsSnapshots(table);
  const auto write = [&] {
    SqliteStatement statement = m_db.prepare(
        QStringLiteral("INSERT INTO data_cache (target_table, record_id, json_data, cached_at) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (target_table, record_id) DO UPDATE SET json_data = excluded.json_data, "
                       "cached_at = excluded.cached_at;"));
    SnapshotMarks marks(m_db);
    for (qsizetype i = 0; i < records.size(); ++i) {
      statement.bind(1, table).bind(2, records[i].first).bindText(3, documents[i]).bind(4, stamp);
      statement.execute();
      statement.reset();
      if (marksSnapshots && VaultLedger::lacksSnapshot(records[i].second)) marks.mark(table, records[i].first);
    }
  };
  // A batch is written whole or not at all.
  if (records.size() == 1) {
    write();
  } else {
    m_db.transaction(write);
  }
  return documents;
}

void CacheStore::cacheRecords(const QString& table, const QList<QJsonObject>& records) {
  if (records.isEmpty()) return;
  const QDateTime stamp = Clock::nowUtc();
  QList<std::pair<QString, QJsonObject>> identified;
  identified.reserve(records.size());
  for (const QJsonObject& record : records) {
    const QString id = recordIdOf(record);
    if (!id.isEmpty()) identified.append({id, record});
  }
  const QList<QByteArray> documents = writeRows(table, identified, stamp);
  const auto loaded = m_memory.find(table);
  if (loaded != m_memory.end()) {
    for (qsizetype i = 0; i < identified.size(); ++i)
      loaded->put(identified[i].first, identified[i].second, documents[i]);
  }
  qCDebug(lcDb).noquote() << "[LocalDbService]"
                          << QStringLiteral("Cached %1 records in \"%2\".").arg(records.size()).arg(table);
}

void CacheStore::softDeleteCacheRecord(const QString& table, const QString& recordId) {
  std::optional<QJsonObject> record = getCachedRecordById(table, recordId, true);
  if (!record) return;
  record->insert(QLatin1String("is_deleted"), true);
  try {
    updateCacheRecord(table, recordId, *record);
  } catch (const AppError& error) {
    qCDebug(lcDb).noquote() << "[LocalDbService]"
                            << QStringLiteral("Marking record %1 deleted failed: %2").arg(recordId, error.message());
    throw;
  }
}

void CacheStore::renameRecord(const QString& table, const QString& fromId, const QString& toId) {
  std::optional<QJsonObject> record = getCachedRecordById(table, fromId, true);
  if (!record || fromId == toId) return;
  record->insert(QLatin1String("id"), toId);
  updateCacheRecord(table, toId, *record);
  m_db.execute(QStringLiteral("DELETE FROM data_cache WHERE target_table = ? AND record_id = ?;"), {table, fromId});
  const auto loaded = m_memory.find(table);
  if (loaded != m_memory.end()) loaded->remove(fromId);
}

void CacheStore::clearTableCache(const QString& table) {
  m_db.noteRecordsChanged(table);
  m_db.execute(QStringLiteral("DELETE FROM data_cache WHERE target_table = ?;"), {table});
  dropTableCopy(table);
}

void CacheStore::clearAllRecords() {
  noteEveryCachedTable();
  m_db.execute(QStringLiteral("DELETE FROM data_cache;"));
  dropAllCopies();
}

void CacheStore::clearTableExcept(const QString& table, const QSet<QString>& keptIds) {
  if (keptIds.isEmpty()) {
    clearTableCache(table);
    return;
  }
  m_db.noteRecordsChanged(table);
  SqliteStatement rows = m_db.prepare(QStringLiteral("SELECT id, record_id FROM data_cache WHERE target_table = ?;"));
  rows.bind(1, table);
  QVariantList removed;
  while (rows.step()) {
    if (!keptIds.contains(rows.text(1))) removed.append(rows.int64(0));
  }
  try {
    m_db.transaction([&] { deleteInSlices(QStringLiteral("DELETE FROM data_cache WHERE id IN (%1);"), {}, removed); });
  } catch (...) {
    dropTableCopy(table);
    throw;
  }
  dropTableCopy(table);
}

void CacheStore::noteEveryCachedTable() {
  SqliteStatement tables = m_db.prepare(QStringLiteral("SELECT DISTINCT target_table FROM data_cache;"));
  while (tables.step()) m_db.noteRecordsChanged(tables.text(0));
}

void CacheStore::deleteInSlices(const QString& sql, const QVariantList& leading, const QVariantList& ids) {
  const qsizetype sliceSize = kMaxBoundParameters - leading.size();
  for (qsizetype start = 0; start < ids.size(); start += sliceSize) {
    const QVariantList slice = ids.mid(start, sliceSize);
    QStringList marks(slice.size(), QStringLiteral("?"));
    m_db.execute(sql.arg(marks.join(u',')), leading + slice);
  }
}

void CacheStore::replaceDataCacheSafely(const QList<TableRecords>& tables) {
  SyncQueueStore queue(m_db);
  const QSet<QString> pending = queue.pendingRecordIds();
  const QDateTime stamp = Clock::nowUtc();
  try {
    m_db.transaction([&] {
      for (const TableRecords& entry : tables) {
        m_db.noteRecordsChanged(entry.table);
        if (pending.isEmpty()) {
          m_db.execute(QStringLiteral("DELETE FROM data_cache WHERE target_table = ?;"), {entry.table});
        } else {
          SqliteStatement rows =
              m_db.prepare(QStringLiteral("SELECT id, record_id FROM data_cache WHERE target_table = ?;"));
          rows.bind(1, entry.table);
          QVariantList unprotected;
          while (rows.step()) {
            if (!pending.contains(rows.text(1))) unprotected.append(rows.int64(0));
          }
          deleteInSlices(QStringLiteral("DELETE FROM data_cache WHERE id IN (%1);"), {}, unprotected);
        }

        const QHash<QString, double> pendingStock = pendingStockByRow(queue, entry.table);
        QList<std::pair<QString, QJsonObject>> incoming;
        incoming.reserve(entry.records.size());
        for (const QJsonObject& record : entry.records) {
          const QString id = recordIdOf(record);
          if (!id.isEmpty() && !pending.contains(id))
            incoming.append({id, withPendingStock(entry.table, record, pendingStock)});
        }
        writeRows(entry.table, incoming, stamp);
      }
    });
  } catch (...) {
    dropAllCopies();
    throw;
  }
  for (const TableRecords& entry : tables) dropTableCopy(entry.table);
  qCDebug(lcDb).noquote()
      << "[LocalDbService]"
      << QStringLiteral("Replaced the cache, sparing the records of %1 pending operations.").arg(pending.size());
}

void CacheStore::mergeDataCacheRecords(const QString& table, const QList<QJsonObject>& records) {
  if (records.isEmpty()) return;
  SyncQueueStore queue(m_db);
  const QSet<QString> pending = queue.pendingRecordIds();
  const QHash<QString, double> pendingStock = pendingStockByRow(queue, table);
  const QDateTime stamp = Clock::nowUtc();
  try {
    // A (warehouse, product) pair keeps one cached stock row: the pulled row replaces the others of its pair.
    QHash<QString, QStringList> idsByPair;
    if (table == kWarehouseStocks) {
      const QList<const TableCopy::Entry*> entries = ensureTableLoaded(table).listEntries(true, std::nullopt);
      const QList<QJsonObject> stored = recordsOf(table, entries);
      for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString key = stockPairKey(stored[i]);
        if (!key.isEmpty()) idsByPair[key].append(entries[i]->id);
      }
    }

    // The records to write, one per id in the order of their first appearance; a deletion in between takes an
    // earlier one out.
    QSet<QString> deletions;
    QList<std::optional<std::pair<QString, QJsonObject>>> writes;
    QHash<QString, qsizetype> writeOf;
    for (const QJsonObject& record : records) {
      const QString id = recordIdOf(record);
      if (id.isEmpty() || pending.contains(id)) continue;
      const auto earlier = writeOf.constFind(id);
      if (isDeletedRecord(record)) {
        deletions.insert(id);
        if (earlier != writeOf.constEnd()) {
          writes[*earlier].reset();
          writeOf.erase(earlier);
        }
        continue;
      }
      if (table == kWarehouseStocks) {
        const QString key = stockPairKey(record);
        if (!key.isEmpty()) {
          for (const QString& cachedId : idsByPair.value(key)) {
            if (cachedId != id && !pending.contains(cachedId)) deletions.insert(cachedId);
          }
        }
      }
      std::pair<QString, QJsonObject> write{id, withPendingStock(table, record, pendingStock)};
      if (earlier != writeOf.constEnd()) {
        writes[*earlier] = std::move(write);
      } else {
        writeOf.insert(id, writes.size());
        writes.append(std::move(write));
      }
    }
    if (deletions.isEmpty() && writeOf.isEmpty()) return;

    QList<std::pair<QString, QJsonObject>> written;
    written.reserve(writeOf.size());
    for (const auto& write : writes) {
      if (write) written.append(*write);
    }
    QVariantList deletedIds;
    deletedIds.reserve(deletions.size());
    for (const QString& id : deletions) deletedIds.append(id);

    QList<QByteArray> documents;
    m_db.noteRecordsChanged(table);
    m_db.transaction([&] {
      deleteInSlices(QStringLiteral("DELETE FROM data_cache WHERE target_table = ? AND record_id IN (%1);"), {table},
                     deletedIds);
      documents = writeRows(table, written, stamp);
    });

    const auto loaded = m_memory.find(table);
    if (loaded != m_memory.end()) {
      for (const QString& id : deletions) loaded->remove(id);
      for (qsizetype i = 0; i < written.size(); ++i) loaded->put(written[i].first, written[i].second, documents[i]);
    }
  } catch (...) {
    dropTableCopy(table);
    throw;
  }
}
