#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"

class SqliteConnection;

// The persons whose balance an invoice changed and that have not been recalculated since (balance_recalculations),
// as one job on the database worker sees it. An invoice marks its persons in its own transaction and a
// recalculation clears the mark in its own, so a crash between the two leaves the mark for the next start.
class APP_EXPORT BalanceMarks {
 public:
  explicit BalanceMarks(SqliteConnection& connection) : m_db(connection) {}

  void mark(const QString& personId);
  void clear(const QString& personId);
  void clearAll();
  // Every marked person, in the order first marked.
  QStringList marked();

 private:
  SqliteConnection& m_db;
};
