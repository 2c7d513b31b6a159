/*
 * Presents the catalogue's filtered products as a list model for the sales grid. The model stores
 * no products: it keeps a row count and reads each product and its stock from the catalogue when a
 * role is asked for. A change in the catalogue or in a stock setting runs reset, which takes the
 * new count and makes the views read everything again.
 */
#include "presentation/sales/product_grid_model.h"

#include <QJsonValue>

#include "core/utils/formatters.h"
#include "presentation/frame/timing_marks.h"
#include "presentation/sales/sales_controller.h"
#include "services/settings/settings_service.h"

namespace {
// Used as the low stock limit when there is no settings service.
constexpr int kDefaultLowStock = 10;
}

ProductGridModel::ProductGridModel(SalesController& sales, SettingsService* settings, QObject* parent)
    : QAbstractListModel(parent), m_sales(sales), m_settings(settings) {
  connect(m_sales.catalogue(), &SaleCatalogue::catalogueChanged, this, &ProductGridModel::reset);
  // Both settings change roles of products that have not changed themselves: the first moves
  // lowStock, the second moves blocked.
  if (m_settings) {
    connect(m_settings, &SettingsService::lowStockThresholdChanged, this, &ProductGridModel::reset);
    connect(m_settings, &SettingsService::allowNegativeStockChanged, this, &ProductGridModel::reset);
  }
  m_count = int(m_sales.catalogue()->filteredCount());
  // The grid's first frame with its cards: the next one when the till has read its catalogue ahead, else the one
  // after the read.
  if (m_sales.catalogue()->isLoaded())
    markNextFrame("point of sale cards");
  else
    connect(
        m_sales.catalogue(), &SaleCatalogue::loaded, this, [] { markNextFrame("point of sale cards"); },
        Qt::SingleShotConnection);
}

// The count must change between beginResetModel and endResetModel, so views never see a row count
// that differs from what they were told. countChanged follows after the reset, and only for a
// different number.
void ProductGridModel::reset() {
  beginResetModel();
  const int before = m_count;
  m_count = int(m_sales.catalogue()->filteredCount());
  endResetModel();
  if (before != m_count) emit countChanged();
}

// A flat list: a valid parent is a product, which has no children.
int ProductGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_count;
}

// Makes no range check of its own; data() tests the row first.
const ProductModel& ProductGridModel::productAt(int row) const {
  return m_sales.catalogue()->filteredProduct(row);
}

int ProductGridModel::threshold() const {
  return m_settings ? m_settings->lowStockThreshold() : kDefaultLowStock;
}

// Blocks at zero stock or below unless the settings allow negative stock; without settings the
// product is blocked.
bool ProductGridModel::isBlocked(int row) const {
  return m_sales.catalogue()->sellingStock(productAt(row)) <= 0 && !(m_settings && m_settings->allowNegativeStock());
}

QString ProductGridModel::stockText(double stock) {
  return stock <= 0 ? QStringLiteral("نفد") : SmartFormatter::formatQuantity(stock);
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const {
  // A view may still ask with an index from before the list shrank.
  if (!index.isValid() || index.row() >= m_count) return {};
  const ProductModel& product = productAt(index.row());
  const double stock = m_sales.catalogue()->sellingStock(product);
  switch (role) {
    case NameRole:
      return product.name;
    case CategoryRole:
      return product.category;
    case PriceTextRole:
      return SmartFormatter::format(product.price);
    case StockTextRole:
      return stockText(stock);
    case OutOfStockRole:
      return stock <= 0;
    case LowStockRole:
      // The limit itself counts as low: with 10, a stock of 10 is low and 10.5 is not. A stock of
      // 0 is then both low and out.
      return stock <= threshold();
    case BlockedRole:
      return isBlocked(index.row());
    default:
      return {};
  }
}

// These names are what QML delegates bind to, so renaming one here breaks them.
QHash<int, QByteArray> ProductGridModel::roleNames() const {
  return {{NameRole, "name"},           {CategoryRole, "category"},     {PriceTextRole, "priceText"},
          {StockTextRole, "stockText"}, {OutOfStockRole, "outOfStock"}, {LowStockRole, "lowStock"},
          {BlockedRole, "blocked"}};
}
