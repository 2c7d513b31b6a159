#include "services/sync/echo_memory.h"

#include "core/clock.h"

namespace {

QString keyOf(const QString& table, const QString& recordId) {
  return table + QLatin1Char(':') + recordId;
}

}  // namespace

void EchoMemory::remember(const QString& table, const QString& recordId) {
  if (recordId.isEmpty()) return;
  const QDateTime now = Clock::now();
  m_deliveredAt.insert(keyOf(table, recordId), now);
  if (m_deliveredAt.size() <= kPruneAbove) return;
  m_deliveredAt.removeIf([&](const auto& entry) { return entry.value().secsTo(now) > kPruneAge.count(); });
}

void EchoMemory::forget(const QString& table, const QString& recordId) {
  m_deliveredAt.remove(keyOf(table, recordId));
}

bool EchoMemory::wasRecentlyPushed(const QString& table, const QString& recordId) {
  if (recordId.isEmpty() || table == QLatin1String("products") || table == QLatin1String("warehouse_stocks"))
    return false;
  const auto found = m_deliveredAt.constFind(keyOf(table, recordId));
  if (found == m_deliveredAt.constEnd()) return false;
  if (found.value().secsTo(Clock::now()) <= kEchoWindow.count()) return true;
  m_deliveredAt.erase(found);
  return false;
}
