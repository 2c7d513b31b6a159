/*
 * Emits changed tables at once, or gathers them in a set while holds are open and emits them
 * sorted, each once, when the last hold ends.
 */
#include "services/localdb/store_changes.h"

#include <algorithm>

StoreChanges::Hold::Hold(StoreChanges* changes) : m_changes(changes) {
  if (m_changes) ++m_changes->m_holds;
}

StoreChanges::Hold::~Hold() {
  if (m_changes) m_changes->release();
}

void StoreChanges::announce(const QStringList& tables) {
  if (tables.isEmpty()) return;
  if (m_holds > 0) {
    for (const QString& table : tables) m_held.insert(table);
    return;
  }
  emit tablesChanged(tables);
}

void StoreChanges::release() {
  if (--m_holds > 0 || m_held.isEmpty()) return;
  QStringList tables(m_held.begin(), m_held.end());
  std::sort(tables.begin(), tables.end());
  // Emptied before the emit, so a slot that announces again starts from an empty set.
  m_held.clear();
  emit tablesChanged(tables);
}
