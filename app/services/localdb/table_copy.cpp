#include "services/localdb/table_copy.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "services/localdb/record_json.h"

namespace {

// Below this many records a second thread costs more than it saves.
constexpr qsizetype kParallelFrom = 4096;
constexpr unsigned kMaxThreads = 4;

// Runs work(i) for every i below count, in slices on several threads when there are many. The first failure of
// each slice is kept while the slice goes on; the earliest one is thrown once every slice has finished.
template <typename Work>
void forEachIndex(qsizetype count, const Work& work) {
  const unsigned threads = count < kParallelFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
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

// Rows read in a slice are decoded together: large enough that handing one over costs little next to its decoding.
constexpr qsizetype kRowsPerSlice = 1024;

// A slice of a load: the rows read, then their entries and the reasons of those that are not a JSON object.
struct LoadSlice {
  std::vector<QString> ids;
  std::vector<QByteArray> documents;
  std::vector<TableCopy::Entry> entries;
  std::vector<QString> errors;
};

// Hands the slices, in the order read, to the threads that decode them while the reader reads on.
class SliceQueue {
 public:
  // The next slice to decode, or none once the reader has finished and every slice is taken.
  LoadSlice* take() {
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [this] { return m_taken < m_published || m_finished; });
    return m_taken < m_published ? &m_slices[m_taken++] : nullptr;
  }
  LoadSlice& filling() { return m_filling; }
  void publish() {
    {
      std::lock_guard lock(m_mutex);
      m_slices.push_back(std::move(m_filling));
      ++m_published;
    }
    m_filling = {};
    m_ready.notify_one();
  }
  void finish() {
    {
      std::lock_guard lock(m_mutex);
      m_finished = true;
    }
    m_ready.notify_all();
  }
  // Only once every thread is done with them.
  std::deque<LoadSlice>& slices() { return m_slices; }

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  // A deque keeps the slices in place while more are appended.
  std::deque<LoadSlice> m_slices;
  LoadSlice m_filling;
  std::size_t m_published = 0;
  std::size_t m_taken = 0;
  bool m_finished = false;
};

}  // namespace

std::vector<TableCopy::Unreadable> TableCopy::load(const RowReader& next, TypedBuilder build) {
  Q_ASSERT(m_entries.isEmpty());
  const GroupKey groupKey = m_groupKey;
  // An entry keeps its text only while it has no typed record; a record its reader refuses keeps its text, and the
  // read that wants it throws the reader's error.
  const auto decodeSlice = [groupKey, build](LoadSlice& slice) {
    const std::size_t count = slice.documents.size();
    slice.entries.resize(count);
    slice.errors.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<QJsonObject> record = decodeRecord(slice.documents[i], &slice.errors[i]);
      if (!record) continue;
      Entry& entry = slice.entries[i];
      entry.id = slice.ids[i];
      entry.deleted = isDeletedRecord(*record);
      if (groupKey) entry.group = groupKey(*record);
      try {
        if (build && !entry.deleted) {
          entry.typed = build(*record);
          entry.typedBy = build;
          continue;
        }
      } catch (...) {
      }
      entry.document = std::move(slice.documents[i]);
    }
    slice.documents = {};
  };

  SliceQueue queue;
  std::vector<std::exception_ptr> failures(kMaxThreads);
  const auto decodeTaken = [&](unsigned thread) {
    try {
      while (LoadSlice* slice = queue.take()) decodeSlice(*slice);
    } catch (...) {
      // The other threads decode the slices left.
      failures[thread] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  try {
    QString id;
    QByteArray document;
    while (next(id, document)) {
      LoadSlice& slice = queue.filling();
      slice.ids.push_back(std::move(id));
      slice.documents.push_back(std::move(document));
      if (qsizetype(slice.documents.size()) < kRowsPerSlice) continue;
      queue.publish();
      // A second full slice shows a long table: from then on helpers decode while the rows are read.
      if (helpers.empty() && queue.slices().size() >= 2)
        for (unsigned t = 1; t < std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads); ++t)
          helpers.emplace_back(decodeTaken, t);
    }
    if (!queue.filling().documents.empty()) queue.publish();
  } catch (...) {
    queue.finish();
    for (std::thread& helper : helpers) helper.join();
    throw;
  }
  queue.finish();
  decodeTaken(0);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  // Sized once: growing a list of tens of thousands of entries moves every entry again at each step.
  qsizetype rows = 0;
  for (const LoadSlice& slice : queue.slices()) rows += qsizetype(slice.entries.size());
  m_entries.reserve(rows);
  m_index.reserve(rows);
  std::vector<Unreadable> unreadable;
  for (LoadSlice& slice : queue.slices()) {
    for (std::size_t i = 0; i < slice.entries.size(); ++i) {
      if (!slice.errors[i].isEmpty()) {
        unreadable.push_back({slice.ids[i], slice.errors[i]});
        continue;
      }
      Entry& entry = slice.entries[i];
      m_index.insert(entry.id, m_entries.size());
      if (m_groupKey) m_groups[entry.group].append(entry.id);
      m_entries.append(std::move(entry));
    }
    slice = {};
  }
  return unreadable;
}

void TableCopy::put(const QString& id, const QJsonObject& record, const QByteArray& document) {
  m_listings.clear();
  const bool deleted = isDeletedRecord(record);
  const QString group = m_groupKey ? m_groupKey(record) : QString();
  const auto found = m_index.constFind(id);
  if (found != m_index.constEnd()) {
    Entry& entry = m_entries[*found];
    entry.document = document;
    entry.deleted = deleted;
    entry.typed.reset();
    entry.typedBy = nullptr;
    m_serialTally.reset();
    if (m_groupKey && entry.group != group) {
      leaveGroup(entry);
      entry.group = group;
      m_groups[group].append(id);
    }
    return;
  }
  m_index.insert(id, m_entries.size());
  m_entries.append(Entry{id, document, deleted, false, group, {}, nullptr});
  if (m_serialTally) m_serialTally->add(record);
  if (m_groupKey) m_groups[group].append(id);
}

void TableCopy::remove(const QString& id) {
  const auto found = m_index.constFind(id);
  if (found == m_index.constEnd()) return;
  m_listings.clear();
  Entry& entry = m_entries[*found];
  if (m_groupKey) leaveGroup(entry);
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

QList<const TableCopy::Entry*> TableCopy::groupEntries(const QString& group) const {
  Q_ASSERT(m_groupKey);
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
  if (group && m_groupKey) {
    result = groupEntries(*group);
  } else {
    result.reserve(m_index.size());
    for (const Entry& entry : m_entries)
      if (!entry.removed) result.append(&entry);
  }
  if (!includeDeleted) result.removeIf([](const Entry* entry) { return entry->deleted; });
  return result;
}

QList<const TableCopy::Entry*> TableCopy::lackingTyped(const QList<const Entry*>& entries, TypedBuilder build) {
  QList<const Entry*> missing;
  for (const Entry* entry : entries)
    if (entry->typedBy != build) missing.append(entry);
  return missing;
}

void TableCopy::buildTyped(const QList<const Entry*>& entries, const QList<QJsonObject>& maps, TypedBuilder build) {
  forEachIndex(entries.size(), [&](qsizetype i) {
    entries[i]->typed = build(maps[i]);
    entries[i]->typedBy = build;
    entries[i]->document = QByteArray();
  });
}
