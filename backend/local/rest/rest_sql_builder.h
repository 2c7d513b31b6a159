#pragma once

#include "core/pg_connection.h"
#include "rest/rest_query.h"
#include "rest/schema_catalog.h"

// Writes the SQL of one REST request. Names come only from the catalogue (an unknown one is an error before any
// SQL exists) and every value becomes a bound parameter.
class RestSqlBuilder {
 public:
  RestSqlBuilder(const SchemaCatalog& catalog, const TableInfo& table);

  // Each query returns one row: the JSON array text of the rows and their count.
  QString select(const RestQuery& query, qint64 maxRows);
  QString count(const RestQuery& query);
  // The rows of `rowsJson` (a JSON array) into `columns`; an upsert when the query asks for a resolution. A column a
  // row has no key for is null, or its default with "missing=default".
  QString insert(const RestQuery& query, const QByteArray& rowsJson, const QStringList& columns, bool representation);
  QString update(const RestQuery& query, const QByteArray& rowJson, const QStringList& columns, bool representation);
  QString remove(const RestQuery& query, bool representation);

  const QList<PgParam>& params() const { return m_params; }

  // Throws 400 PGRST204 when a body key names no column of the table.
  static void checkBodyColumns(const TableInfo& table, const QStringList& columns);

 private:
  QString param(const QString& value);
  QString nextAlias();
  QString columnRef(const TableInfo& table, const QString& alias, const QString& column) const;
  QString selectList(const TableInfo& table, const QString& alias, const QList<SelectItem>& items);
  QString embed(const TableInfo& parent, const QString& parentAlias, const SelectItem& item);
  QString where(const QList<Condition>& filters);
  QString condition(const Condition& c);
  QString orderBy(const QList<OrderTerm>& order) const;
  QString representationOf(const QString& dml, const RestQuery& query);

  const SchemaCatalog& m_catalog;
  const TableInfo& m_table;
  QList<PgParam> m_params;
  int m_aliases = 0;
};

QString quoteIdentifier(const QString& name);
