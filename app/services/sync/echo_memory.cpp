/*
 * Keeps one delivery time per table and record id, which remember writes, forget removes and
 * wasRecentlyPushed checks against the echo window. Old entries leave when they are looked up or
 * when a growing memory is pruned.
 */
#include "services/sync/echo_memory.h"

#include <algorithm>

#include "core/clock.h"

namespace {

QString keyOf(const QString& table, const QString& recordId) {
  return table + QLatin1Char(':') + recordId;
}

qint64 nowMs() {
  return Clock::nowUtc().toMSecsSinceEpoch();
}

// Whole seconds, as QDateTime::secsTo counts them.
qint64 secondsBetween(qint64 earlierMs, qint64 laterMs) {
  // The division drops the fraction, so an entry 12,999 ms old counts as 12 seconds and is still
  // inside the echo window.
  return (laterMs - earlierMs) / 1000;
}

}  // namespace

void EchoMemory::remember(const QString& table, const QString& recordId) {
  if (recordId.isEmpty()) return;
  const qint64 now = nowMs();
  // Remembering a record again replaces its time, which restarts its window.
  m_deliveredAt.insert(keyOf(table, recordId), now);
  if (m_deliveredAt.size() <= m_pruneAbove) return;
  m_deliveredAt.removeIf([&](const auto& entry) { return secondsBetween(entry.value(), now) > kPruneAge.count(); });
  // With 300 entries left the next pruning waits until there are more than 600; with 50 left the
  // limit is 200 again.
  m_pruneAbove = std::max<qsizetype>(kPruneAbove, 2 * m_deliveredAt.size());
}

void EchoMemory::forget(const QString& table, const QString& recordId) {
  m_deliveredAt.remove(keyOf(table, recordId));
}

bool EchoMemory::wasRecentlyPushed(const QString& table, const QString& recordId) {
  if (recordId.isEmpty() || table == QLatin1String("products") || table == QLatin1String("warehouse_stocks"))
    return false;
  const auto found = m_deliveredAt.constFind(keyOf(table, recordId));
  if (found == m_deliveredAt.constEnd()) return false;
  if (secondsBetween(found.value(), nowMs()) <= kEchoWindow.count()) return true;
  m_deliveredAt.erase(found);
  return false;
}
