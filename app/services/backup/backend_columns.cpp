/*
 * Describes the backend's tables as data and checks JSON values against that description. Compact
 * strings are parsed once into lists of column name, kind and nullability; of() looks a column up,
 * takes() judges one value against it, and fits() applies both to a whole document. Nothing is
 * converted or changed: the answers are only yes or no. A table or column added on the backend has
 * to be added to these strings as well, or its values go unchecked.
 */
#include "services/backup/backend_columns.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <utility>

#include "core/utils/date_time.h"

namespace BackendColumns {
namespace {

using Columns = QList<std::pair<QString, Column>>;

// Written as "name:kind", kind t text, u uuid, n number, i integer, b boolean, d time, l list, with "?" when it may
// be null.
Columns parse(const char* written) {
  // A letter that is not in this map would silently become Kind::Text, the enumeration's zero
  // value, so a new letter needs an entry here.
  static const QHash<QChar, Kind> kKinds{{u't', Kind::Text},    {u'u', Kind::Uuid},    {u'n', Kind::Number},
                                         {u'i', Kind::Integer}, {u'b', Kind::Boolean}, {u'd', Kind::Time},
                                         {u'l', Kind::List}};
  Columns columns;
  for (const QString& entry : QString::fromLatin1(written).split(u' ', Qt::SkipEmptyParts)) {
    const QString name = entry.section(u':', 0, 0);
    // Takes everything after the first colon: "unit:t?" gives the name "unit" and the kind "t?",
    // whose first character selects the kind and whose ending marks it nullable. Every entry
    // therefore needs a colon followed by a letter, as at(0) requires a non-empty text.
    const QString kind = entry.section(u':', 1);
    columns.append({name, Column{kKinds.value(kind.at(0)), kind.endsWith(u'?')}});
  }
  return columns;
}

const QHash<QString, Columns>& tables() {
  // Built on the first call and shared afterwards. Each table's columns stay in a list, not a
  // hash, because columnsOf() promises their written order.
  static const QHash<QString, Columns> kTables{
      {"categories", parse("id:t user_id:u name:t type:t is_deleted:b created_at:d updated_at:d")},
      {"persons", parse("id:t user_id:u name:t phone:t type:t address:t? opening_balance:n balance:n is_deleted:b "
                        "created_at:d updated_at:d")},
      {"products", parse("id:t user_id:u name:t price:n cost_price:n stock:n category:t unit:t? barcode:t? "
                         "supplier_id:t? image_url:t? sync_id:t? expiry_date:d? is_deleted:b created_by:u? "
                         "price_wholesale:n price_half_wholesale:n sub_unit_name:t? conversion_factor:i "
                         "is_sub_unit:b sub_unit_price:n created_at:d updated_at:d")},
      {"warehouses", parse("id:t user_id:u name:t code:t? address:t? is_default:b is_active:b is_deleted:b "
                           "sync_id:t? created_at:d updated_at:d")},
      {"sales", parse("id:t user_id:u serial_number:i? date:d total:n discount:n items_count:i customer_id:t? "
                      "payment_type:t payment_method:t? amount_paid:n is_quotation:b is_return:b is_points_sale:b "
                      "validity_days:i? is_deleted:b created_by:u? created_by_name:t? warehouse_id:t? "
                      "device_prefix:t? previous_balance:n? balance_after:n? created_at:d updated_at:d "
                      "returned_at:d? returns:l?")},
      {"sale_items", parse("id:t user_id:u sale_id:t product_id:t? product_name:t price:n cost_price:n quantity:n "
                           "category:t? unit:t? barcode:t? returned_quantity:n is_deleted:b price_type:t "
                           "is_sub_unit:b unit_name:t? warehouse_id:t? created_at:d updated_at:d "
                           "conversion_factor:i")},
      {"purchases", parse("id:t user_id:u reference_number:t? date:d total:n discount:n amount_paid:n items_count:i "
                          "supplier_id:t? is_return:b payment_type:t is_deleted:b created_by:u? created_by_name:t? "
                          "warehouse_id:t? previous_balance:n? balance_after:n? created_at:d updated_at:d "
                          "returned_at:d? returns:l?")},
      {"purchase_items", parse("id:t user_id:u purchase_id:t product_id:t? product_name:t cost_price:n sale_price:n "
                               "quantity:n category:t? unit:t? barcode:t? returned_quantity:n is_deleted:b "
                               "is_sub_unit:b conversion_factor:i unit_name:t? created_at:d updated_at:d")},
      {"expenses", parse("id:t user_id:u title:t amount:n date:d category:t is_deleted:b created_by:u? "
                         "created_by_name:t? created_at:d updated_at:d")},
      {"vault_transactions", parse("id:t user_id:u title:t amount:n date:d type:t notes:t? person_id:t? is_deleted:b "
                                   "created_by:u? created_by_name:t? previous_balance:n? balance_after:n? "
                                   "created_at:d updated_at:d invoice_id:t?")},
      {"warehouse_stocks", parse("id:t user_id:u warehouse_id:t product_id:t stock:n min_stock_alert:n? sync_id:t? "
                                 "is_deleted:b created_at:d updated_at:d")},
      {"item_movements", parse("id:t user_id:u product_id:t type:t quantity:n price:n date:d notes:t? "
                               "warehouse_id:t? is_deleted:b created_at:d updated_at:d")},
  };
  return kTables;
}

// Judges the text after trimming. "12.5" and "1e3" pass as numbers but not as whole ones, and
// empty text fails both ways.
bool isNumberText(const QString& text, bool whole) {
  bool ok = false;
  if (whole)
    text.trimmed().toLongLong(&ok);
  else
    text.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

std::optional<Column> of(const QString& table, const QString& key) {
  // An unknown table yields an empty list here, so it ends in nullopt just like an unknown column.
  for (const auto& [name, column] : tables().value(table)) {
    if (name == key) return column;
  }
  return std::nullopt;
}

QStringList columnsOf(const QString& table) {
  QStringList names;
  for (const auto& entry : tables().value(table)) names << entry.first;
  return names;
}

bool takes(const Column& column, const QJsonValue& value) {
  // Nullability is settled before the kind, so the cases below see only real values. Undefined
  // counts as null.
  if (value.isNull() || value.isUndefined()) return column.nullable;
  switch (column.kind) {
    case Kind::Text:
      // Numbers and booleans are accepted as well as strings, since they can be stored as their
      // text; arrays and objects are not.
      return value.isString() || value.isDouble() || value.isBool();
    case Kind::Uuid:
      // fromString() returns the null UUID for malformed text, so the all-zero UUID is refused
      // along with it.
      return value.isString() && !QUuid::fromString(value.toString()).isNull();
    case Kind::Number:
      return value.isDouble() || (value.isString() && isNumberText(value.toString(), false));
    case Kind::Integer:
      // A JSON number passes when cutting off its fraction changes nothing: 3.0 passes, while 2.5
      // becomes 2 and fails. Text is stricter, since it must parse as a whole number, so "3.0"
      // fails.
      return (value.isDouble() && value.toDouble() == double(qint64(value.toDouble()))) ||
             (value.isString() && isNumberText(value.toString(), true));
    case Kind::Boolean:
      return value.isBool();
    case Kind::Time:
      // Uses the program's own date parser, so a time counts as valid exactly when that parser can
      // read it.
      return value.isString() && DateTime::parse(value.toString()).has_value();
    case Kind::List:
      return value.isArray();
  }
  // Reached only by a value outside the enumeration; each named kind returns above.
  return false;
}

bool fits(const QString& table, const QJsonObject& document) {
  for (auto it = document.begin(); it != document.end(); ++it) {
    const std::optional<Column> column = of(table, it.key());
    // Keys without a backend column are skipped, so device-only fields never make a document
    // unfit. Only keys that are present get checked: a missing required column goes unnoticed
    // here, and an empty document fits.
    if (column && !takes(*column, it.value())) return false;
  }
  return true;
}

}  // namespace BackendColumns
