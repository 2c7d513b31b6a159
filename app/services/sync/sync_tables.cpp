/*
 * Holds the fixed table lists that give the sync work its order. Each list is a local static built
 * on first use, so dataTables() can join the other two whatever the start-up order of source
 * files, and the returned references stay valid until the program ends.
 */
#include "services/sync/sync_tables.h"

namespace SyncTables {

const QStringList& masterTables() {
  static const QStringList tables{QStringLiteral("categories"), QStringLiteral("persons"), QStringLiteral("products"),
                                  QStringLiteral("warehouses")};
  return tables;
}

const QStringList& transactionalTables() {
  static const QStringList tables{QStringLiteral("sales"),
                                  QStringLiteral("sale_items"),
                                  QStringLiteral("purchases"),
                                  QStringLiteral("purchase_items"),
                                  QStringLiteral("expenses"),
                                  QStringLiteral("vault_transactions"),
                                  QStringLiteral("warehouse_stocks"),
                                  QStringLiteral("item_movements")};
  return tables;
}

const QStringList& dataTables() {
  static const QStringList tables = masterTables() + transactionalTables();
  return tables;
}

// Compares names exactly, case included: "products" gives 0, "sale_items" 1 and "Sales" 2.
int pushGroup(const QString& table) {
  if (masterTables().contains(table)) return 0;
  if (transactionalTables().contains(table)) return 1;
  return 2;
}

}  // namespace SyncTables
