#include "presentation/sales/catalogue/selling_stock.h"

#include <QPointer>

#include "core/utils/money.h"
#include "presentation/sales/catalogue/warehouse_selection.h"
#include "services/invoices/stock_limit.h"
#include "services/repository/local_repository.h"
#include "services/rules/warehouse_stock_rule.h"

SellingStock::SellingStock(LocalRepository& repository, WarehouseSelection* selection, QObject* parent)
    : QObject(parent), m_repository(repository), m_selection(selection) {}

QCoro::Task<SellingStock::Reading> SellingStock::read(QList<ProductModel> products) const {
  QPointer<const SellingStock> self(this);
  const QList<WarehouseModel> warehouses = co_await m_repository.getWarehouses();
  if (!self) co_return {};
  QList<std::pair<QString, bool>> flags;
  for (const WarehouseModel& each : warehouses) flags.append({each.id.value_or(QString()), each.isDefault});
  Reading reading;
  reading.defaultWarehouse = WarehouseStockRule::defaultWarehouseId(flags);
  reading.loadedFor = sellingWarehouse();
  const std::optional<QString> warehouse = reading.loadedFor ? reading.loadedFor : reading.defaultWarehouse;
  reading.isDefault = !warehouse || reading.defaultWarehouse == warehouse;
  reading.figures = co_await warehouseFigures(products, warehouse, reading.isDefault);
  co_return reading;
}

std::optional<QString> SellingStock::sellingWarehouse() const {
  return m_selection ? m_selection->selectedWarehouseId() : std::nullopt;
}

std::optional<QString> SellingStock::stockWarehouse() const {
  const std::optional<QString> selected = sellingWarehouse();
  return selected ? selected : m_reading.defaultWarehouse;
}

double SellingStock::of(const ProductModel& product) const {
  if (!stockWarehouse() || !product.id) return product.stock;
  const auto found = m_reading.figures.constFind(*product.id);
  return found != m_reading.figures.cend() ? *found : (m_reading.isDefault ? product.stock : 0);
}

QCoro::Task<QHash<QString, double>> SellingStock::warehouseFigures(QList<ProductModel> products,
                                                                   std::optional<QString> warehouseId,
                                                                   bool isDefault) const {
  QHash<QString, double> figures;
  if (!warehouseId) co_return figures;
  const QList<WarehouseStockModel> rows = co_await m_repository.getAllWarehouseStocks();
  // Sized up front: a catalogue's worth of ids, which growing by halves would hash again and again.
  QHash<QString, double> own;
  QHash<QString, double> others;
  own.reserve(products.size());
  others.reserve(products.size());
  figures.reserve(products.size());
  for (const WarehouseStockModel& row : rows) {
    if (row.warehouseId == *warehouseId)
      own.insert(row.productId, row.stock);
    else
      others[row.productId] += row.stock;
  }
  for (const ProductModel& product : products) {
    if (!product.id) continue;
    const auto found = own.constFind(*product.id);
    figures.insert(*product.id, found != own.cend() ? *found
                                                    : WarehouseStockRule::shareWithoutRow(isDefault, product.stock,
                                                                                          others.value(*product.id)));
  }
  co_return figures;
}

// This is the early message; the sale's write checks again inside its transaction (StockLimits).
QCoro::Task<std::optional<QString>> SellingStock::shortageIn(QList<CartItem> items,
                                                             std::function<double(const QString&)> extra) const {
  QHash<QString, double> requested;
  QHash<QString, QString> names;
  QStringList order;
  for (const CartItem& item : items) {
    if (!item.product.id) continue;
    const QString id = *item.product.id;
    if (!requested.contains(id)) order << id;
    requested[id] += item.baseQuantity();
    names.insert(id, item.product.name);
  }
  QPointer<const SellingStock> self(this);
  QHash<QString, ProductModel> stored;
  for (const QString& id : order) {
    const std::optional<ProductModel> product = co_await m_repository.getProduct(id);
    if (!self) co_return std::nullopt;
    if (product) stored.insert(id, *product);
  }
  const std::optional<QString> warehouse = stockWarehouse();
  const QHash<QString, double> figures =
      co_await warehouseFigures(stored.values(), warehouse, warehouse == m_reading.defaultWarehouse);
  if (!self) co_return std::nullopt;
  for (const QString& id : order) {
    const double stock = warehouse ? figures.value(id) : stored.value(id).stock;
    const double available = stock + extra(id);
    if (Money::roundQuantity(requested.value(id)) > Money::roundQuantity(available))
      co_return StockLimits::shortageMessage(names.value(id), available);
  }
  co_return std::nullopt;
}
