/*
 * Presents the controller's filtered products to the card list as a flat model that copies no
 * product. Each card value is worked out in data() from the product the controller holds at that
 * row, so the model's own state is just a row count. The count is taken at construction and
 * renewed in reset(), which signals from the controller, the settings and the currency service
 * trigger.
 */
#include "presentation/inventory/products/inventory_product_list.h"

#include <QJsonValue>

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

InventoryProductList::InventoryProductList(InventoryController& inventory, SettingsService* settings,
                                           CurrencyService* currency, QObject* parent)
    : QAbstractListModel(parent), m_inventory(inventory), m_settings(settings), m_currency(currency) {
  connect(&m_inventory, &InventoryController::filteredProductsChanged, this, &InventoryProductList::reset);
  // WarehousesRole reads the placement, so a card would keep its old warehouse text if only a new
  // filtering reset the model.
  connect(&m_inventory, &InventoryController::warehousesChanged, this, &InventoryProductList::reset);
  if (m_settings) connect(m_settings, &SettingsService::lowStockThresholdChanged, this, &InventoryProductList::reset);
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &InventoryProductList::reset);
  // Read directly, because a filtering done before the connections above sends no signal here.
  m_count = int(m_inventory.filteredRows().size());
}

void InventoryProductList::reset() {
  beginResetModel();
  const int before = m_count;
  m_count = int(m_inventory.filteredRows().size());
  endResetModel();
  // Sent after the reset has ended, so a listener reads the new count; going from 5 rows to
  // another 5 sends nothing.
  if (before != m_count) emit countChanged();
}

int InventoryProductList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_count;
}

// The caller checks the row first. The reference points into the controller's own list, so it must
// not be kept across a reload.
const ProductModel& InventoryProductList::productAt(int row) const {
  return m_inventory.filteredProduct(row);
}

QString InventoryProductList::stockStatus(double stock, int threshold) {
  // Tested before the threshold, so 0 is out even when the threshold is 0. With a threshold of 10,
  // a stock of 10 is low and 10.5 is normal.
  if (stock <= 0) return QStringLiteral("out");
  return stock <= threshold ? QStringLiteral("low") : QStringLiteral("normal");
}

QString InventoryProductList::expiryStatus(const std::optional<DateTime>& expiry, const QDateTime& now) {
  if (!expiry) return {};
  const QDateTime when = expiry->toQDateTime();
  if (when < now) return QStringLiteral("expired");
  // A date equal to `now` is near, and one exactly 30 days ahead is already later, since both
  // comparisons are strict.
  return when < now.addSecs(kNearExpirySeconds) ? QStringLiteral("near") : QStringLiteral("later");
}

QVariant InventoryProductList::data(const QModelIndex& index, int role) const {
  // The count dates from the last reset while the controller's rows may have shrunk since, so the
  // row must fit both before it is used as an index.
  if (!index.isValid() || index.row() >= m_count || index.row() >= qsizetype(m_inventory.filteredRows().size()))
    return {};
  const ProductModel& product = productAt(index.row());
  const QString currency = m_currency ? m_currency->currencySymbol() : QString();
  // Trimming removes the space left at the end when there is no currency symbol.
  const auto amount = [&currency](double value) { return (SmartFormatter::format(value) + u' ' + currency).trimmed(); };
  switch (role) {
    case NameRole:
      return product.name;
    case UnitRole:
      return product.unit.value_or(QString()).trimmed();
    case CategoryRole:
      return product.category;
    case StockStatusRole:
      return stockStatus(product.stock, m_settings ? m_settings->lowStockThreshold() : kDefaultThreshold);
    case StockTextRole:
      return product.stock <= 0 ? QStringLiteral("نفد من المخزون")
                                : QStringLiteral("المخزون: ") + SmartFormatter::format(product.stock);
    case ExpiryStatusRole:
      return expiryStatus(product.expiryDate, Clock::now());
    case ExpiryTextRole:
      return product.expiryDate ? QStringLiteral("صلاحية: ") + SmartFormatter::screenDate(*product.expiryDate)
                                : QString();
    case PriceTextRole:
      return amount(product.price);
    case CostTextRole:
      return product.costPrice > 0 ? QStringLiteral("ت: ") + amount(product.costPrice) : QString();
    case WarehousesRole:
      return m_inventory.placement().display(product);
    default:
      return {};
  }
}

QHash<int, QByteArray> InventoryProductList::roleNames() const {
  return {{NameRole, "name"},
          {UnitRole, "unit"},
          {CategoryRole, "category"},
          {StockStatusRole, "stockStatus"},
          {StockTextRole, "stockText"},
          {ExpiryStatusRole, "expiryStatus"},
          {ExpiryTextRole, "expiryText"},
          {PriceTextRole, "priceText"},
          {CostTextRole, "costText"},
          {WarehousesRole, "warehouses"}};
}
