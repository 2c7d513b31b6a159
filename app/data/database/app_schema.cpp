/*
 * Declares the tables of the local SQLite file as data, which the opening code walks to create
 * what is absent. Small helpers build the recurring kinds of column, buildTables combines them
 * into definitions, and the two public functions hand out one shared list or a single entry of it.
 * The definitions are built once per process and are read-only to callers. Nothing here runs SQL;
 * the type, default and constraint strings are SQL fragments held for the code that does.
 */
#include "data/database/app_schema.h"

#include "core/errors.h"

namespace {

// Carries the primary key in the column itself, so tables using it leave their separate key list
// empty. With AUTOINCREMENT SQLite does not hand out the id of a deleted row again.
ColumnDefinition integerKey() {
  return {QStringLiteral("id"), QStringLiteral("INTEGER"), false, {}, QStringLiteral("PRIMARY KEY AUTOINCREMENT")};
}
// The default is SQL source, so a text default brings its own quotes: "'cash'" is the word cash
// and "''" is the empty text.
ColumnDefinition text(const QString& name, bool nullable = false, const QString& defaultValue = {}) {
  return {name, QStringLiteral("TEXT"), nullable, defaultValue, {}};
}
// Not nullable, and there is no parameter to change that; an amount that an insert may omit needs
// a default such as kZero.
ColumnDefinition real(const QString& name, const QString& defaultValue = {}) {
  return {name, QStringLiteral("REAL"), false, defaultValue, {}};
}
// Takes no default. An integer column that needs one is written out as a full definition, as
// conversion_factor (1) and retry_count (0) are.
ColumnDefinition integer(const QString& name, bool nullable = false) {
  return {name, QStringLiteral("INTEGER"), nullable, {}, {}};
}
// Whole seconds since the Unix epoch.
ColumnDefinition dateTime(const QString& name, bool nullable = true) {
  // Nullable unless told otherwise, the reverse of the text and integer helpers, so a required
  // date has to pass false.
  return integer(name, nullable);
}
// SQLite has no boolean type, so the constraint does the restricting: is_return gets CHECK
// ("is_return" IN (0, 1)), and storing 2 fails. The default spares inserts from naming the column.
ColumnDefinition boolean(const QString& name, const QString& defaultValue = QStringLiteral("0")) {
  return {name, QStringLiteral("INTEGER"), false, defaultValue, QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(name)};
}
// SQLite enforces the reference only on connections with foreign_keys on, which
// AppDatabase::prepare sets at each opening. The target must have an id column; a nullable
// reference may stay empty, as for a sale without a customer.
ColumnDefinition reference(const QString& name, bool nullable, const QString& table) {
  return {name, QStringLiteral("INTEGER"), nullable, {}, QStringLiteral("REFERENCES %1 (id)").arg(table)};
}
// UNIQUE in SQLite does not treat nulls as equal, so any number of rows may lack a sync id while
// two rows with the same one collide.
ColumnDefinition syncId() {
  return {QStringLiteral("sync_id"), QStringLiteral("TEXT"), true, {}, QStringLiteral("UNIQUE")};
}
ColumnDefinition isDeleted() {
  return boolean(QStringLiteral("is_deleted"));
}
ColumnDefinition updatedAt() {
  return dateTime(QStringLiteral("updated_at"));
}
// Text, to match the text id of the warehouses table. It has no REFERENCES clause, so the database
// itself does not check that the warehouse exists.
ColumnDefinition warehouseId() {
  return text(QStringLiteral("warehouse_id"), true);
}

// These constants are filled during static initialisation and read by buildTables, so the first
// request for the schema must come after that.
const QStringList kTextKey{QStringLiteral("id")};
const QString kZero = QStringLiteral("0.0");

// Each entry gives the table name, its columns, the key columns for tables without integerKey, and
// further column groups such as name with type. Referenced tables stand before those that point to
// them: persons before sales, sales before sale_items. The two-column key of snapshots_due is what
// lets INSERT OR IGNORE in AppDatabase::prepare skip a record already marked.
QList<TableDefinition> buildTables() {
  return {
      {"persons",
       {integerKey(), text("name"), text("phone", false, "''"), text("type"), text("address", true),
        real("opening_balance", kZero), real("balance", kZero), syncId(), isDeleted(), updatedAt()},
       {},
       {}},
      {"products",
       {integerKey(), text("name"), real("price"), real("cost_price", kZero), real("stock", kZero),
        text("category", false, "''"), text("unit", true), text("barcode", true),
        reference("supplier_id", true, "persons"), text("image_url", true), syncId(), isDeleted(), updatedAt(),
        dateTime("expiry_date")},
       {},
       {}},
      {"sales",
       {integerKey(), dateTime("date", false), real("total"), real("discount", kZero), integer("items_count"),
        reference("customer_id", true, "persons"), text("payment_type", false, "'cash'"), real("amount_paid", kZero),
        boolean("is_quotation"), boolean("is_return"), boolean("is_points_sale"), integer("validity_days", true),
        syncId(), isDeleted(), updatedAt(), integer("serial_number", true), warehouseId(), text("device_prefix", true),
        dateTime("returned_at")},
       {},
       {}},
      {"sale_items",
       {integerKey(),
        reference("sale_id", false, "sales"),
        text("product_name"),
        real("price"),
        real("cost_price", kZero),
        real("quantity", kZero),
        text("category", true),
        text("unit", true),
        text("barcode", true),
        syncId(),
        isDeleted(),
        real("returned_quantity", kZero),
        updatedAt(),
        warehouseId(),
        {"conversion_factor", "INTEGER", false, "1", {}}},
       {},
       {}},
      {"purchases",
       {integerKey(), dateTime("date", false), real("total"), real("discount", kZero), real("amount_paid", kZero),
        integer("items_count"), reference("supplier_id", true, "persons"), boolean("is_return"),
        text("payment_type", false, "'cash'"), syncId(), isDeleted(), updatedAt(), warehouseId(),
        dateTime("returned_at")},
       {},
       {}},
      {"purchase_items",
       {integerKey(), reference("purchase_id", false, "purchases"), text("product_name"), real("cost_price"),
        real("sale_price", kZero), real("quantity", kZero), text("category", true), text("unit", true),
        text("barcode", true), syncId(), isDeleted(), real("returned_quantity", kZero), updatedAt(), warehouseId()},
       {},
       {}},
      {"expenses",
       {integerKey(), text("title"), real("amount"), dateTime("date", false), text("category", false, "'عام'"),
        syncId(), isDeleted(), updatedAt()},
       {},
       {}},
      {"vault_transactions",
       {integerKey(), text("title"), real("amount"), dateTime("date", false), text("type"), text("notes", true),
        reference("person_id", true, "persons"), syncId(), isDeleted(), updatedAt(), text("invoice_id", true)},
       {},
       {}},
      {"system_settings", {text("key"), text("value")}, {"key"}, {}},
      {"categories",
       {integerKey(), text("name"), text("type"), syncId(), isDeleted(), updatedAt()},
       {},
       {{"name", "type"}}},
      {"data_cache",
       {integerKey(), text("target_table"), text("record_id"), text("json_data"), dateTime("cached_at", false)},
       {},
       {{"target_table", "record_id"}}},
      {"sync_queue",
       {integerKey(),
        text("target_table"),
        text("operation"),
        text("record_id"),
        text("payload"),
        dateTime("created_at", false),
        {"retry_count", "INTEGER", false, "0", {}},
        boolean("is_synced"),
        text("last_error", true)},
       {},
       {}},
      {"item_movements",
       {text("id"), text("product_id"), text("type"), real("quantity"), real("price"), dateTime("date", false),
        text("notes", true), dateTime("created_at"), syncId(), isDeleted(), warehouseId()},
       kTextKey,
       {}},
      {"warehouses",
       {text("id"), text("name"), text("code", true), text("address", true), boolean("is_default"),
        boolean("is_active", "1"), isDeleted(), dateTime("created_at"), updatedAt(), syncId()},
       kTextKey,
       {}},
      {"warehouse_stocks",
       {text("id"), text("warehouse_id"), text("product_id"), real("stock", kZero), real("min_stock_alert", kZero),
        updatedAt(), syncId()},
       kTextKey,
       {}},
      {"stock_transfers",
       {text("id"), integer("transfer_number", true), text("from_warehouse_id"), text("to_warehouse_id"),
        dateTime("date", false), text("status", false, "'completed'"), text("notes", true), text("created_by", true),
        isDeleted(), updatedAt(), syncId()},
       kTextKey,
       {}},
      {"stock_transfer_items",
       {text("id"), text("transfer_id"), text("product_id"), real("quantity"), dateTime("created_at")},
       kTextKey,
       {}},
      {"balance_recalculations", {text("person_id")}, {"person_id"}, {}},
      {"snapshots_due", {text("target_table"), text("record_id")}, {"target_table", "record_id"}, {}},
  };
}

}  // namespace

// Built on the first call, with initialisation that is safe across threads, and the reference
// stays valid until the process ends. AppDatabase::prepare compares only table names with the
// file: a table added to the list is created at the next opening, but a column added to an
// existing table goes unnoticed by that check.
const QList<TableDefinition>& appSchemaTables() {
  static const QList<TableDefinition> tables = buildTables();
  return tables;
}

// Matches the name exactly, including case, by walking the list. The result points into the shared
// list, so callers need not copy it.
const TableDefinition& appSchemaTable(const QString& name) {
  for (const TableDefinition& table : appSchemaTables()) {
    if (table.name == name) return table;
  }
  // An unknown name throws, so a caller does not have to test for a missing table.
  throw DatabaseError(QStringLiteral("No table %1 in the schema").arg(name));
}
