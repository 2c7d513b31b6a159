#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <mutex>

class PgConnection;

// The name and type of each column of the published tables, as change events list them; read once per table and
// shared by the threads that check joins and read changed rows.
class TableColumns {
 public:
  // Empty when the table does not exist.
  QJsonArray of(PgConnection& db, const QString& schema, const QString& table);

 private:
  std::mutex m_mutex;
  QHash<QString, QJsonArray> m_columns;
};
