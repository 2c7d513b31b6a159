#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"

struct sqlite3_stmt;
class SqliteConnection;

// One prepared statement of a SqliteConnection. Parameters are 1-based as in SQL; columns 0-based. Every failure
// throws DatabaseError with SQLite's message. Used only on the connection's own thread, never after it.
class APP_EXPORT SqliteStatement {
 public:
  // With an SQL text, the statement goes back to the connection's cache when this object is destroyed;
  // without one it is finalised.
  SqliteStatement(SqliteConnection& connection, sqlite3_stmt* statement, QSet<QString> writtenTables,
                  QString cacheKey = {});
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&&) = delete;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Null/invalid -> NULL, bool -> 0/1, whole numbers -> INTEGER, floating -> REAL, QString -> TEXT,
  // QByteArray -> BLOB, QDateTime -> whole seconds since the Unix epoch (the stored date-time form).
  SqliteStatement& bind(int index, const QVariant& value);
  SqliteStatement& bindAll(const QVariantList& values);
  // TEXT from bytes that are already UTF-8, without a round trip through QString.
  SqliteStatement& bindText(int index, const QByteArray& utf8);

  // Advances to the next row: true while a row is ready, false once the statement has finished.
  bool step();
  // Runs the statement to its end and returns the number of rows it changed.
  qint64 execute();
  // Makes the statement ready to run again; bindings are cleared.
  void reset();

  int columnCount() const;
  QString columnName(int column) const;
  bool isNull(int column) const;
  qint64 int64(int column) const;
  double real(int column) const;
  QString text(int column) const;
  // The column's text as the UTF-8 bytes SQLite holds, without a conversion to QString.
  QByteArray utf8(int column) const;
  // The same bytes where SQLite holds them, valid until the next step or reset: no copy.
  QByteArrayView utf8View(int column) const;
  // INTEGER -> qint64, REAL -> double, TEXT -> QString, BLOB -> QByteArray, NULL -> invalid QVariant.
  QVariant value(int column) const;
  QVariantMap row() const;

 private:
  SqliteConnection* m_connection;
  sqlite3_stmt* m_statement;
  QSet<QString> m_writtenTables;
  QString m_cacheKey;
};
