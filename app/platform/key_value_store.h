#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "app_export.h"

// The device's small preferences (sync stamps, settings, markers), kept in an INI file. Services take one at
// construction; a test gives each its own file.
class APP_EXPORT KeyValueStore : public QObject {
  Q_OBJECT

 public:
  // The file beside the local database when ZELMORA_DATA_DIR is set, else in the user's configuration folder.
  static QString defaultFilePath();

  explicit KeyValueStore(const QString& filePath = defaultFilePath(), QObject* parent = nullptr);

  // The stored value, or `fallback` (by default an invalid QVariant) when the key is absent. INI files keep texts, so a
  // stored number or flag comes back as text: read it with toInt(), toLongLong() or toBool().
  QVariant value(const QString& key, const QVariant& fallback = {}) const;
  bool contains(const QString& key) const;
  // Every key stored, for removing a family of keys that share a prefix.
  QStringList keys() const;
  void setValue(const QString& key, const QVariant& value);
  void remove(const QString& key);
  // Writes pending changes to the file now (they are written on their own shortly after a change).
  void sync();

 private:
  mutable QSettings m_settings;
};
