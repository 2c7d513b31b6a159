/*
 * Holds the registry and builds lazy services on demand.
 */
#include "core/service_locator.h"

std::unordered_map<std::type_index, ServiceLocator::Entry>& ServiceLocator::registry() {
  static std::unordered_map<std::type_index, Entry> entries;
  return entries;
}

QObject* ServiceLocator::instanceOf(Entry& entry) {
  if (!entry.instance) {
    QObject* built = entry.factory();
    // Stored before the hook runs, so a lookup of this type from within it finds this instance.
    entry.instance = built;
    entry.init(built);
  }
  return entry.instance.data();
}
