#pragma once

#include <QJsonObject>
#include <QString>

// One committed row change as the database trigger announces it: the row's primary key, not its data, which each
// subscriber re-reads with its own rights.
struct RowChange {
  QString schema;
  QString table;
  QString type;  // INSERT, UPDATE or DELETE
  QJsonObject key;
  QJsonObject oldKey;
  QString store;  // for a DELETE: the store that owned the row, empty for rows of no store
  QString commitTimestamp;

  static RowChange fromMap(const QJsonObject& map);
};
