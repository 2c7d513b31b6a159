#include "services/localdb/table_copy.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "services/localdb/record_json.h"

void TableCopy::reserve(qsizetype size) {
  m_entries.reserve(size);
  m_index.reserve(size);
}

void TableCopy::put(const QString& id, const QJsonObject& record) {
  const bool deleted = isDeletedRecord(record);
  const QString group = m_groupKey ? m_groupKey(record) : QString();
  const auto found = m_index.constFind(id);
  if (found != m_index.constEnd()) {
    Entry& entry = m_entries[*found];
    entry.record = record;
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
  m_entries.append(Entry{id, record, deleted, false, group, {}, nullptr});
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
  entry.record = {};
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

const InvoiceSerials::SerialTally& TableCopy::serialTally() {
  if (!m_serialTally) {
    m_serialTally.emplace();
    for (const Entry& entry : m_entries) {
      if (!entry.removed) m_serialTally->add(entry.record);
    }
  }
  return *m_serialTally;
}

void TableCopy::leaveGroup(const Entry& entry) {
  const auto group = m_groups.find(entry.group);
  if (group == m_groups.end()) return;
  group->removeOne(entry.id);
  if (group->isEmpty()) m_groups.erase(group);
}

QList<QJsonObject> TableCopy::records(bool includeDeleted) const {
  ++m_wholeCopies;
  QList<QJsonObject> result;
  result.reserve(m_index.size());
  for (const Entry& entry : m_entries) {
    if (!entry.removed && (includeDeleted || !entry.deleted)) result.append(entry.record);
  }
  return result;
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

namespace {
// Below this many records a second thread costs more than it saves.
constexpr qsizetype kParallelBuildFrom = 4096;
constexpr unsigned kMaxBuildThreads = 4;
}  // namespace

void TableCopy::buildTyped(const QList<const Entry*>& entries, TypedBuilder build) {
  QList<const Entry*> missing;
  for (const Entry* entry : entries)
    if (entry->typedBy != build) missing.append(entry);
  if (missing.isEmpty()) return;

  const qsizetype count = missing.size();
  const unsigned threads =
      count < kParallelBuildFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxBuildThreads);
  const qsizetype slice = (count + threads - 1) / threads;
  // The first failure of each slice; the earliest one is thrown.
  std::vector<std::exception_ptr> failures(threads);
  auto buildSlice = [&](unsigned t) {
    for (qsizetype i = t * slice; i < std::min(count, (t + 1) * slice); ++i) {
      try {
        missing[i]->typed = build(missing[i]->record);
        missing[i]->typedBy = build;
      } catch (...) {
        failures[t] = std::current_exception();
        return;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(buildSlice, t);
  buildSlice(0);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}
