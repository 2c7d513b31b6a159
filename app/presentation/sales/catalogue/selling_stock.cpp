/*
 * Works out how much of a product the selling warehouse has to sell. read() builds a Reading and
 * leaves m_reading alone; once the caller hands it to take(), of() answers from it without
 * waiting. shortageIn() reads products and rows afresh but still takes the default warehouse from
 * m_reading, so a reading must have been taken before it can check a cart against that default.
 * Both paths go through rowsByProduct(), which keeps its last result in m_rowsRead, and both get
 * their quantity from figure().
 */
#include "presentation/sales/catalogue/selling_stock.h"

#include <QPointer>

#include "core/utils/money.h"
#include "presentation/sales/catalogue/warehouse_selection.h"
#include "services/invoices/stock_limit.h"
#include "services/repository/local_repository.h"
#include "services/rules/warehouse_stock_rule.h"

SellingStock::SellingStock(LocalRepository& repository, WarehouseSelection* selection, QObject* parent)
    : QObject(parent), m_repository(repository), m_selection(selection) {}

QCoro::Task<SellingStock::Reading> SellingStock::read() const {
  // The object can be destroyed while the coroutine waits, so the guard is checked before a member
  // is used again.
  QPointer<const SellingStock> self(this);
  const QList<WarehouseModel> warehouses = co_await m_repository.getWarehouses();
  if (!self) co_return {};
  QList<std::pair<QString, bool>> flags;
  for (const WarehouseModel& each : warehouses) flags.append({each.id.value_or(QString()), each.isDefault});
  Reading reading;
  reading.defaultWarehouse = WarehouseStockRule::defaultWarehouseId(flags);
  // The choice is sampled once and stored with the rows, so isStale() notices a choice changed
  // while the rows were being read.
  reading.loadedFor = sellingWarehouse();
  const std::optional<QString> warehouse = reading.loadedFor ? reading.loadedFor : reading.defaultWarehouse;
  // With default A, no choice or a choice of A gives true and a choice of B gives false; with no
  // warehouse at all it is true.
  reading.isDefault = !warehouse || reading.defaultWarehouse == warehouse;
  reading.rows = co_await rowsByProduct(warehouse);
  co_return reading;
}

bool SellingStock::holds(const Reading& reading) const {
  // isSharedWith() compares storage, not contents, so it is cheap but relies on rowsByProduct()
  // handing out copies of the one hash it keeps.
  return reading.rows.isSharedWith(m_reading.rows) && reading.isDefault == m_reading.isDefault &&
         reading.defaultWarehouse == m_reading.defaultWarehouse && reading.loadedFor == m_reading.loadedFor;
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
  return figure(m_reading.rows, product, m_reading.isDefault);
}

double SellingStock::figure(const QHash<QString, ProductRows>& rows, const ProductModel& product, bool isDefault) {
  const auto found = product.id ? rows.constFind(*product.id) : rows.cend();
  // A row holding 0 is an answer of 0; the share rule is asked only when the selling warehouse has
  // no row, with the other warehouses' sum, or 0 if the product has no rows at all.
  if (found == rows.cend()) return WarehouseStockRule::shareWithoutRow(isDefault, product.stock, 0);
  return found->own ? *found->own : WarehouseStockRule::shareWithoutRow(isDefault, product.stock, found->others);
}

QCoro::Task<QHash<QString, SellingStock::ProductRows>> SellingStock::rowsByProduct(
    std::optional<QString> warehouseId) const {
  QHash<QString, ProductRows> byProduct;
  if (!warehouseId) co_return byProduct;
  QPointer<const SellingStock> self(this);
  const QList<WarehouseStockModel> rows = co_await m_repository.getAllWarehouseStocks();
  // Keeping the repository's list in m_rowsRead also keeps its storage alive, so a different list
  // cannot turn up at the same address and pass for it.
  if (self && m_rowsRead && rows.isSharedWith(m_rowsRead->rows) && m_rowsRead->warehouseId == *warehouseId)
    co_return QHash<QString, ProductRows>(m_rowsRead->byProduct);  // a copy: the result takes over what it is given
  // Sized up front for a product per row, the most there can be: growing by halves would hash them again and again.
  byProduct.reserve(rows.size());
  // Selling warehouse 5, two others 3 and 2: own is 5 and others is 5. Other warehouses add up,
  // while a repeated row of the selling one replaces the earlier.
  for (const WarehouseStockModel& row : rows) {
    ProductRows& product = byProduct[row.productId];
    if (row.warehouseId == *warehouseId)
      product.own = row.stock;
    else
      product.others += row.stock;
  }
  if (self) m_rowsRead = RowsRead{rows, *warehouseId, byProduct};
  co_return byProduct;
}

// This is the early message; the sale's write checks again inside its transaction (StockLimits).
QCoro::Task<std::optional<QString>> SellingStock::shortageIn(QList<CartItem> items,
                                                             std::function<double(const QString&)> extra) const {
  // A hash has no dependable order, so `order` keeps the ids as they first appear in the cart and
  // the shortage reported is the first in that order. Lines without a product id are not checked.
  QHash<QString, double> requested;
  QHash<QString, QString> names;
  QStringList order;
  for (const CartItem& item : items) {
    if (!item.product.id) continue;
    const QString id = *item.product.id;
    if (!requested.contains(id)) order << id;
    // Two lines of one product worth 12 and 3 base units ask for 15 together.
    requested[id] += item.baseQuantity();
    names.insert(id, item.product.name);
  }
  QPointer<const SellingStock> self(this);
  QHash<QString, ProductModel> stored;
  for (const QString& id : order) {
    const std::optional<ProductModel> product = co_await m_repository.getProduct(id);
    if (!self) co_return std::nullopt;
    // A product no longer found is left out here and counts as a stock of 0 below.
    if (product) stored.insert(id, *product);
  }
  // Asked after the product reads, so a warehouse chosen during them is the one checked.
  const std::optional<QString> warehouse = stockWarehouse();
  const QHash<QString, ProductRows> rows = co_await rowsByProduct(warehouse);
  if (!self) co_return std::nullopt;
  for (const QString& id : order) {
    const auto product = stored.constFind(id);
    const double stock = product == stored.cend() ? 0
                         : warehouse              ? figure(rows, *product, warehouse == m_reading.defaultWarehouse)
                                                  : product->stock;
    // `extra` must hold a callable, since an empty std::function throws when called. Stock 4 with
    // 2 extra covers a request for 6 but not for 7.
    const double available = stock + extra(id);
    // As raw doubles 0.1 + 0.2 is more than 0.3, so both sides are rounded the same way before
    // they are compared.
    if (Money::roundQuantity(requested.value(id)) > Money::roundQuantity(available))
      co_return StockLimits::shortageMessage(names.value(id), available);
  }
  co_return std::nullopt;
}
