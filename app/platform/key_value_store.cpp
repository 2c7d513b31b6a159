/*
 * Wraps one QSettings object in INI format; reads and writes go straight to it, so a reader sees a
 * change at once, before it reaches the disk.
 */
#include "platform/key_value_store.h"

#include <QDir>

#include "platform/data_folder.h"

namespace {
constexpr char kFileName[] = "zelmora.preferences.ini";
}  // namespace

QString KeyValueStore::defaultFilePath() {
  return QDir(dataFolder(QStandardPaths::AppConfigLocation)).filePath(QString::fromLatin1(kFileName));
}

KeyValueStore::KeyValueStore(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(filePath, QSettings::IniFormat) {}

QVariant KeyValueStore::value(const QString& key, const QVariant& fallback) const {
  return m_settings.value(key, fallback);
}

bool KeyValueStore::contains(const QString& key) const {
  return m_settings.contains(key);
}

QStringList KeyValueStore::keys() const {
  return m_settings.allKeys();
}

void KeyValueStore::setValue(const QString& key, const QVariant& value) {
  m_settings.setValue(key, value);
}

// Takes the keys below it along: removing "a" also drops "a/b", and an empty key clears every
// setting.
void KeyValueStore::remove(const QString& key) {
  m_settings.remove(key);
}

void KeyValueStore::sync() {
  m_settings.sync();
}
