/*
 * The stored flag is read once, at construction; each switch then flips the copy in memory, stores
 * it and signals last.
 */
#include "services/settings/theme_service.h"

#include "platform/key_value_store.h"

namespace {
const QString kKey = QStringLiteral("isDarkMode");
}  // namespace

ThemeService::ThemeService(KeyValueStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_isDarkMode(store.value(kKey).toBool()) {}

void ThemeService::switchTheme() {
  m_isDarkMode = !m_isDarkMode;
  m_store.setValue(kKey, m_isDarkMode);
  emit isDarkModeChanged();
}
