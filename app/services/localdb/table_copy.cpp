#include "services/localdb/table_copy.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <iterator>
#include <thread>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <utility>

#include "data/models/record_map.h"
#include "services/localdb/record_json.h"

namespace {

// Below this many records a second thread costs more than it saves; no more threads than the processors this process
// may run on.
constexpr qsizetype kParallelFrom = 4096;
constexpr unsigned kMaxThreads = 4;

// Runs work(i) for every i below count, in slices on several threads when there are many. The first failure of
// each slice is kept while the slice goes on; the earliest one is thrown once every slice has finished.
template <typename Work>
void forEachIndex(qsizetype count, const Work& work) {
  const unsigned threads =
      count < kParallelFrom ? 1 : std::clamp(unsigned(QThread::idealThreadCount()), 1u, kMaxThreads);
  const qsizetype slice = (count + threads - 1) / threads;
  std::vector<std::exception_ptr> failures(threads);
  auto runSlice = [&](unsigned t) {
    for (qsizetype i = t * slice; i < std::min(count, (t + 1) * slice); ++i) {
      try {
        work(i);
      } catch (...) {
        if (!failures[t]) failures[t] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(runSlice, t);
  runSlice(0);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

namespace {

// What one chunk held: its entries in order, and the documents that are not a JSON object. Each on a line of the
// processor's cache of its own: the threads reading neighbouring chunks write their lists' ends at every row.
struct alignas(64) ReadChunk {
  std::vector<TableCopy::Entry> entries;
  std::vector<TableCopy::Unreadable> unreadable;
};

}  // namespace

template <typename Record>
QString TableCopy::groupOf(const Record& record) const {
  if (!m_groupKey.field) return {};
  const QString group = RecordMap::text(record, m_groupKey.field, QString());
  return m_groupKey.trimmed ? group.trimmed() : group;
}

std::vector<TableCopy::Unreadable> TableCopy::load(int chunks, int threads, const ChunkReader& read, TypedBuilder build,
                                                   const TypedBlock* block, qsizetype expectedRows) {
  Q_ASSERT(m_entries.isEmpty() && chunks > 0);
  std::vector<ReadChunk> chunksRead{std::size_t(chunks)};
  std::atomic<int> nextChunk = 0;
  // A live record takes the next slot of the block; past its end (rows added since they were counted) one of its own.
  // The threads write nothing they share at every row, whose line of the processor's cache would pass between them
  // at each: each takes the slots in runs, which leaves at most a run a thread unused (the block has room for them),
  // and holds the block through a holder of its own, which its records' pointers count.
  constexpr qsizetype kSlotRun = 64;
  const qsizetype blockRows = build && block && expectedRows > 0 ? expectedRows + threads * kSlotRun : 0;
  const std::shared_ptr<void> holder = blockRows > 0 ? block->make(blockRows) : nullptr;
  std::atomic<qsizetype> nextRun = 0;
  std::vector<std::exception_ptr> failures{std::size_t(threads)};
  // Each row is read where it lies in SQLite's memory, straight into its typed record; a text the stored reader
  // refuses is decoded as a map instead. An entry copies its text only to keep it, which it does only while it has
  // no typed record: a record its reader refuses keeps its text, and the read that wants it throws the reader's error.
  const auto readChunks = [&](int thread) {
    try {
      StoredReader& reader = StoredReader::forThisThread();
      QString error;
      const std::shared_ptr<void> threadHolder = holder ? std::make_shared<std::shared_ptr<void>>(holder) : nullptr;
      qsizetype slot = 0;
      qsizetype runEnd = 0;
      for (int chunk = nextChunk++; chunk < chunks; chunk = nextChunk++) {
        ReadChunk& into = chunksRead[std::size_t(chunk)];
        into.entries.reserve(std::size_t(expectedRows / chunks + 1));
        read(thread, chunk, [&](QByteArrayView id, QByteArrayView text) {
          const auto take = [&](const auto& record, auto typedOf) {
            Entry& entry = into.entries.emplace_back();
            entry.id = QString::fromUtf8(id);
            entry.deleted = isDeletedRecord(record);
            entry.group = groupOf(record);
            try {
              if (build && !entry.deleted) {
                entry.typed = typedOf(record, entry.id);
                entry.typedBy = build;
                return;
              }
            } catch (...) {
            }
            entry.document = QByteArray(text.data(), text.size());
          };
          if (const std::optional<StoredFields> fields = reader.read(text, &error)) {
            take(*fields, [&](const StoredFields& record, const QString& recordId) {
              if (holder && slot == runEnd) {
                slot = nextRun.fetch_add(kSlotRun);
                runEnd = slot + kSlotRun;
              }
              return holder && slot < blockRows
                         ? std::shared_ptr<const void>(threadHolder,
                                                       block->buildAt(holder.get(), slot++, record, recordId))
                         : build->fromStored(record, recordId);
            });
            return;
          }
          const QByteArray document = QByteArray::fromRawData(text.data(), text.size());
          const std::optional<QJsonObject> record = decodeRecord(document, &error);
          if (!record) {
            into.unreadable.push_back({QString::fromUtf8(id), error});
            return;
          }
          take(*record, [&](const QJsonObject& map, const QString&) { return build->fromMap(map); });
        });
      }
    } catch (...) {
      failures[std::size_t(thread)] = std::current_exception();
      // The other threads stop at their next chunk.
      nextChunk = chunks;
    }
  };
  std::vector<std::thread> helpers;
  for (int thread = 1; thread < threads; ++thread) helpers.emplace_back(readChunks, thread);
  readChunks(0);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  // Sized once: growing a list of tens of thousands of entries moves every entry again at each step.
  qsizetype rows = 0;
  for (const ReadChunk& chunk : chunksRead) rows += qsizetype(chunk.entries.size());
  m_entries.reserve(rows);
  preferLargePages(m_entries.data(), std::size_t(rows) * sizeof(Entry));
  m_index.reserve(rows);
  // The groups are gathered on a second thread while this one indexes the ids (both only read the entries); then
  // the entries move into the copy.
  std::thread grouping;
  if (m_groupKey.field && rows >= kParallelFrom)
    grouping = std::thread([this, &chunksRead] {
      for (const ReadChunk& chunk : chunksRead)
        for (const Entry& entry : chunk.entries) m_groups[entry.group].append(entry.id);
    });
  qsizetype position = 0;
  for (const ReadChunk& chunk : chunksRead)
    for (const Entry& entry : chunk.entries) m_index.insert(entry.id, position++);
  if (grouping.joinable())
    grouping.join();
  else if (m_groupKey.field)
    for (const ReadChunk& chunk : chunksRead)
      for (const Entry& entry : chunk.entries) m_groups[entry.group].append(entry.id);
  std::vector<Unreadable> unreadable;
  for (ReadChunk& chunk : chunksRead) {
    for (Entry& entry : chunk.entries) m_entries.append(std::move(entry));
    std::move(chunk.unreadable.begin(), chunk.unreadable.end(), std::back_inserter(unreadable));
    chunk = {};
  }
  if (holder) {
    m_loadBlock = holder;
    m_loadBlockBuild = build;
  }
  return unreadable;
}

std::shared_ptr<void> TableCopy::takeLoadBlock(TypedBuilder build) {
  if (m_loadBlockBuild != build) return nullptr;
  m_loadBlockBuild = nullptr;
  return std::exchange(m_loadBlock, nullptr);
}

void TableCopy::put(const QString& id, const QJsonObject& record, const QByteArray& document) {
  m_listings.clear();
  const bool deleted = isDeletedRecord(record);
  const QString group = groupOf(record);
  const auto found = m_index.constFind(id);
  if (found != m_index.constEnd()) {
    Entry& entry = m_entries[*found];
    if (entry.deleted != deleted) {
      dropOrders();
    } else if (!m_orders.empty()) {
      if (m_rewritten.size() > size_t(m_entries.size() / 16 + 16)) {
        m_rewrittenBase += m_rewritten.size();
        m_rewritten.clear();
      }
      m_rewritten.push_back(*found);
    }
    entry.document = document;
    entry.deleted = deleted;
    entry.typed.reset();
    entry.typedBy = nullptr;
    m_serialTally.reset();
    if (m_groupKey.field && entry.group != group) {
      leaveGroup(entry);
      entry.group = group;
      m_groups[group].append(id);
    }
    return;
  }
  // The entries may move as the list grows.
  dropOrders();
  m_index.insert(id, m_entries.size());
  m_entries.append(Entry{id, document, deleted, false, group, {}, nullptr});
  if (m_serialTally) m_serialTally->add(record);
  if (m_groupKey.field) m_groups[group].append(id);
}

void TableCopy::remove(const QString& id) {
  const auto found = m_index.constFind(id);
  if (found == m_index.constEnd()) return;
  m_listings.clear();
  dropOrders();
  Entry& entry = m_entries[*found];
  if (m_groupKey.field) leaveGroup(entry);
  m_serialTally.reset();
  entry.removed = true;
  entry.document = {};
  entry.typed.reset();
  m_index.erase(found);
  compactWhenSparse();
}

const TableCopy::Entry* TableCopy::find(const QString& id) const {
  const auto found = m_index.constFind(id);
  return found == m_index.constEnd() ? nullptr : &m_entries[*found];
}

std::shared_ptr<const void> TableCopy::listing(const ListingKey& key) const {
  for (const auto& [kept, records] : m_listings)
    if (kept == key) return records;
  return nullptr;
}

void TableCopy::keepListing(const ListingKey& key, std::shared_ptr<const void> records) const {
  std::erase_if(m_listings, [&key](const auto& listing) { return listing.first == key; });
  m_listings.emplace_back(key, std::move(records));
}

std::optional<TableCopy::KeptOrder> TableCopy::order(const ListingKey& key) const {
  for (const Order& order : m_orders) {
    if (!(order.key == key)) continue;
    KeptOrder kept;
    kept.entries.reserve(qsizetype(order.places.size()));
    for (const qsizetype place : order.places) kept.entries.append(&m_entries[place]);
    if (order.from >= m_rewrittenBase) {
      std::vector<qsizetype>& rewritten = kept.rewritten.emplace();
      for (size_t i = size_t(order.from - m_rewrittenBase); i < m_rewritten.size(); ++i)
        if (const qsizetype at = order.positions[size_t(m_rewritten[i])]; at >= 0) rewritten.push_back(at);
    }
    return kept;
  }
  return std::nullopt;
}

void TableCopy::keepOrder(const ListingKey& key, const QList<const Entry*>& entries) const {
  Order order{key, {}, std::vector<qsizetype>(size_t(m_entries.size()), -1), m_rewrittenBase + m_rewritten.size()};
  order.places.reserve(size_t(entries.size()));
  for (const Entry* entry : entries) {
    order.positions[size_t(entry - m_entries.constData())] = qsizetype(order.places.size());
    order.places.push_back(entry - m_entries.constData());
  }
  std::erase_if(m_orders, [&key](const Order& kept) { return kept.key == key; });
  m_orders.push_back(std::move(order));
}

void TableCopy::dropOrders() {
  m_orders.clear();
  m_rewrittenBase += m_rewritten.size();
  m_rewritten.clear();
}

QList<const TableCopy::Entry*> TableCopy::groupEntries(const QString& group) const {
  Q_ASSERT(m_groupKey.field);
  QList<const Entry*> result;
  for (const QString& id : m_groups.value(group)) result.append(&m_entries[m_index.value(id)]);
  // A record that moved into the group was appended to it out of insertion order.
  std::sort(result.begin(), result.end());
  return result;
}

void TableCopy::leaveGroup(const Entry& entry) {
  const auto group = m_groups.find(entry.group);
  if (group == m_groups.end()) return;
  group->removeOne(entry.id);
  if (group->isEmpty()) m_groups.erase(group);
}

QList<QJsonObject> TableCopy::decodeAll(const QList<QByteArray>& documents) {
  QList<QJsonObject> records(documents.size());
  forEachIndex(documents.size(), [&](qsizetype i) {
    QString error;
    records[i] = decodeRecord(documents[i], &error).value_or(QJsonObject());
  });
  return records;
}

// Removal only marks the entry, which keeps it cheap and the order intact; the list is rebuilt once removed
// entries outnumber the live ones.
void TableCopy::compactWhenSparse() {
  if (m_entries.size() < 64 || m_index.size() * 2 > m_entries.size()) return;
  QList<Entry> live;
  live.reserve(m_index.size());
  for (Entry& entry : m_entries) {
    if (entry.removed) continue;
    m_index[entry.id] = live.size();
    live.append(std::move(entry));
  }
  m_entries = std::move(live);
}

QList<const TableCopy::Entry*> TableCopy::listEntries(bool includeDeleted, const std::optional<QString>& group) const {
  QList<const Entry*> result;
  if (group && m_groupKey.field) {
    result = groupEntries(*group);
  } else {
    result.reserve(m_index.size());
    for (const Entry& entry : m_entries)
      if (!entry.removed) result.append(&entry);
  }
  if (!includeDeleted) result.removeIf([](const Entry* entry) { return entry->deleted; });
  return result;
}

void TableCopy::preferLargePages(void* data, std::size_t bytes) {
#ifdef __linux__
  constexpr std::uintptr_t kLarge = 2 << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

QList<const TableCopy::Entry*> TableCopy::lackingTyped(const QList<const Entry*>& entries, TypedBuilder build) {
  QList<const Entry*> missing;
  for (const Entry* entry : entries)
    if (entry->typedBy != build) missing.append(entry);
  return missing;
}

void TableCopy::buildTyped(const QList<const Entry*>& entries, const QList<QByteArray>& documents, TypedBuilder build) {
  forEachIndex(entries.size(), [&](qsizetype i) {
    QString error;
    if (const std::optional<StoredFields> fields = StoredReader::forThisThread().read(documents[i], &error))
      entries[i]->typed = build->fromStored(*fields, entries[i]->id);
    else
      entries[i]->typed = build->fromMap(decodeRecord(documents[i], &error).value_or(QJsonObject()));
    entries[i]->typedBy = build;
    entries[i]->document = QByteArray();
  });
}
