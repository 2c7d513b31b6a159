/*
 * Feeds the products sheet of one warehouse from the inventory controller's products and stock
 * rows. load() merges them into the full entry list, and show() filters that list by the query and
 * formats the rows. A change of products or warehouses runs both steps, while a new query runs
 * only show(), so typing does not merge again.
 */
#include "presentation/inventory/warehouses/warehouse_products_state.h"

#include <QJsonValue>

#include "core/utils/formatters.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "services/settings/currency_service.h"

WarehouseProductsState::WarehouseProductsState(InventoryController& inventory, WarehouseModel warehouse, bool isDefault,
                                               CurrencyService* currency, QObject* parent)
    : QObject(parent),
      m_inventory(&inventory),
      m_warehouse(std::move(warehouse)),
      m_isDefault(isDefault),
      m_currency(currency),
      m_rows({"name", "category", "priceText", "stockText", "unit"}) {
  connect(m_inventory, &InventoryController::productsChanged, this, &WarehouseProductsState::load);
  connect(m_inventory, &InventoryController::warehousesChanged, this, &WarehouseProductsState::load);
  load();
}

void WarehouseProductsState::load() {
  // With the controller gone or a warehouse without an id, the entries and rows stay as they were.
  if (!m_inventory || !m_warehouse.id) return;
  m_entries =
      WarehouseProducts::merge(m_inventory->products(), m_inventory->warehouseStocks(), *m_warehouse.id, m_isDefault);
  show();
}

void WarehouseProductsState::setQuery(const QString& query) {
  // An unchanged query stops here, so a text field bound both ways does not set off another
  // rebuild and signal.
  if (m_query == query) return;
  m_query = query;
  show();
}

// Counts the unfiltered entries: with 12 entries of which 3 match the search, the first figure
// stays 12.
QString WarehouseProductsState::summary() const {
  return QStringLiteral("إجمالي الأصناف: %1 | إجمالي القطع: %2")
      .arg(m_entries.size())
      .arg(SmartFormatter::format(WarehouseProducts::totalPieces(m_entries)));
}

void WarehouseProductsState::show() {
  const QString currency = m_currency ? m_currency->currencySymbol() : QString();
  QList<QVariantMap> rows;
  for (const WarehouseProductEntry& entry : WarehouseProducts::filter(m_entries, m_query)) {
    const ProductModel& product = entry.product;
    const QString unit = product.unit.value_or(QString()).trimmed();
    rows.append({{"name", product.name},
                 {"category", product.category},
                 {"priceText", (SmartFormatter::format(product.price) + u' ' + currency).trimmed()},
                 {"stockText", SmartFormatter::formatQuantity(entry.stock)},
                 {"unit", unit.isEmpty() ? QStringLiteral("قطعة") : unit}});
  }
  m_rows.setRows(rows);
  // One signal serves both the summary and the query property, so it is sent after a search too.
  emit entriesChanged();
}
