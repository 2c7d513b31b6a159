/*
 * Builds and runs the SQL that gives data_cache one virtual column per entry of a key table, then
 * three partial indexes over those columns. The columns come first because the indexes name them.
 * Both steps pass over what the file already has, so add() can run again on the same file.
 */
#include "data/database/figure_columns.h"

#include <QSet>
#include <QStringList>

#include "data/database/sqlite_connection.h"

namespace FigureColumns {

namespace {

enum class Kind { Value, Flag, DeletedFlag };

struct Column {
  const char* key;
  Kind kind;
};

// Documents of sales and of sale lines share this list; a key that a document lacks gives null for
// a Value and 0 for the flags. add() compares names alone, so changing the kind of an entry leaves
// files that already have the column as they were.
const Column kColumns[] = {
    {"date", Kind::Value},         {"returned_at", Kind::Value},
    {"total", Kind::Value},        {"discount", Kind::Value},
    {"payment_type", Kind::Value}, {"amount_paid", Kind::Value},
    {"customer_id", Kind::Value},  {"is_quotation", Kind::Flag},
    {"is_return", Kind::Flag},     {"is_deleted", Kind::DeletedFlag},
    {"sale_id", Kind::Value},      {"product_name", Kind::Value},
    {"price", Kind::Value},        {"cost_price", Kind::Value},
    {"quantity", Kind::Value},     {"returned_quantity", Kind::Value},
    {"is_sub_unit", Kind::Flag},   {"conversion_factor", Kind::Value},
    {"product_id", Kind::Value},   {"barcode", Kind::Value},
    {"category", Kind::Value},     {"unit", Kind::Value},
};

QString expression(const Column& column) {
  const QString path = QStringLiteral("'$.%1'").arg(QLatin1String(column.key));
  QString value;
  switch (column.kind) {
    case Kind::Value:
      value = QStringLiteral("json_extract(json_data, %1)").arg(path);
      break;
    case Kind::Flag:
      // The JSON type is compared, not the value: true has the type 'true' and gives 1, the number
      // 1 has the type 'integer' and gives 0, and a missing key gives null, which coalesce turns
      // into 0.
      value = QStringLiteral("coalesce(json_type(json_data, %1) = 'true', 0)").arg(path);
      break;
    case Kind::DeletedFlag:
      // json_extract returns 1 for the JSON true as well as for the number 1, so both pass this
      // comparison.
      value = QStringLiteral("coalesce(json_extract(json_data, %1) = 1, 0)").arg(path);
      break;
  }
  // A document that is not JSON must still be writable: the functions would fail on it.
  return QStringLiteral("CASE WHEN json_valid(json_data) THEN %1 END").arg(value);
}

}  // namespace

void add(SqliteConnection& connection) {
  QSet<QString> existing;
  // table_xinfo, unlike table_info, lists the generated columns.
  for (const QVariantMap& row : connection.select(QStringLiteral("PRAGMA table_xinfo(data_cache);")))
    existing.insert(row.value(QStringLiteral("name")).toString());
  for (const Column& column : kColumns) {
    const QString name = QStringLiteral("doc_") + QLatin1String(column.key);
    // SQLite has no IF NOT EXISTS for ADD COLUMN; adding a column twice would fail.
    if (existing.contains(name)) continue;
    connection.exec(QStringLiteral("ALTER TABLE data_cache ADD COLUMN %1 GENERATED ALWAYS AS (%2) VIRTUAL;")
                        .arg(name, expression(column)));
  }
  // IF NOT EXISTS looks at the index's name only, so a changed column list needs a new name to
  // reach existing files.
  connection.exec(
      QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON data_cache (doc_date, doc_is_deleted, doc_is_quotation, "
                     "doc_is_return, doc_returned_at, doc_total, doc_discount, doc_payment_type, doc_amount_paid, "
                     "doc_customer_id, record_id) WHERE target_table = 'sales';")
          .arg(QLatin1String(kSalesIndex)));
  // A sale found by its id from its lines' sums, which come in the order of the lines' sale ids.
  connection.exec(
      QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON data_cache (record_id, doc_is_deleted, doc_is_quotation, "
                     "doc_is_return, doc_discount) WHERE target_table = 'sales';")
          .arg(QLatin1String(kSaleIdsIndex)));
  connection.exec(
      QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON data_cache (doc_sale_id, doc_is_deleted, doc_price, "
                     "doc_cost_price, doc_quantity, doc_returned_quantity, doc_is_sub_unit, doc_conversion_factor, "
                     "doc_product_name, doc_product_id, doc_barcode, doc_category, doc_unit) "
                     "WHERE target_table = 'sale_items';")
          .arg(QLatin1String(kSaleLinesIndex)));
}

}  // namespace FigureColumns
