/*
 * Keeps the ids of people whose balances await recalculation as table rows, which are added,
 * removed and listed by single statements.
 */
#include "services/localdb/balance_marks.h"

#include "data/database/sqlite_connection.h"

// OR IGNORE lets a row that would break a uniqueness constraint be skipped without an error,
// leaving the earlier mark in place.
void BalanceMarks::mark(const QString& personId) {
  m_db.execute(QStringLiteral("INSERT OR IGNORE INTO balance_recalculations (person_id) VALUES (?);"), {personId});
}

void BalanceMarks::clear(const QString& personId) {
  m_db.execute(QStringLiteral("DELETE FROM balance_recalculations WHERE person_id = ?;"), {personId});
}

void BalanceMarks::clearAll() {
  m_db.exec(QStringLiteral("DELETE FROM balance_recalculations;"));
}

QStringList BalanceMarks::marked() {
  QStringList ids;
  for (const QVariantMap& row :
       m_db.select(QStringLiteral("SELECT person_id FROM balance_recalculations ORDER BY rowid;")))
    ids << row.value(QStringLiteral("person_id")).toString();
  return ids;
}
