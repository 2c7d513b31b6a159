#include "services/localdb/table_copy.h"

#include <algorithm>
#include <exception>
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

std::vector<TableCopy::Unreadable> TableCopy::load(const std::vector<QString>& ids,
                                                   const std::vector<QByteArray>& documents, TypedBuilder build) {
  Q_ASSERT(m_entries.isEmpty());
  const qsizetype count = qsizetype(documents.size());
  std::vector<Entry> decoded(count);
  std::vector<QString> errors(count);
  forEachIndex(count, [&](qsizetype i) {
    const std::optional<QJsonObject> record = decodeRecord(documents[i], &errors[i]);
    if (!record) return;
    Entry& entry = decoded[i];
    entry.id = ids[i];
    entry.deleted = isDeletedRecord(*record);
    if (m_groupKey) entry.group = m_groupKey(*record);
    // A record its reader refuses keeps its text, without a typed record; the read that wants it throws the
    // reader's error.
    try {
      if (build && !entry.deleted) {
        entry.typed = build(*record);
        entry.typedBy = build;
        return;
      }
    } catch (...) {
    }
    entry.document = documents[i];
  });

  std::vector<Unreadable> unreadable;
  m_entries.reserve(count);
  m_index.reserve(count);
  for (qsizetype i = 0; i < count; ++i) {
    if (!errors[i].isEmpty()) {
      unreadable.push_back({ids[i], errors[i]});
      continue;
    }
    m_index.insert(decoded[i].id, m_entries.size());
    if (m_groupKey) m_groups[decoded[i].group].append(decoded[i].id);
    m_entries.append(std::move(decoded[i]));
  }
  return unreadable;
}

void TableCopy::put(const QString& id, const QJsonObject& record, const QByteArray& document) {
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
