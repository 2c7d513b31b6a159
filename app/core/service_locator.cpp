#include "core/service_locator.h"

std::unordered_map<std::type_index, ServiceLocator::Entry>& ServiceLocator::registry() {
  static std::unordered_map<std::type_index, Entry> entries;
  return entries;
}
