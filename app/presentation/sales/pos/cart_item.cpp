/*
 * Holds the cart's line arithmetic and the list model that shows the lines to the screens. A line
 * derives its total, base quantity and stock key from its own fields; the model owns the lines and
 * wraps each change in the matching Qt notification, so views stay in step.
 */
#include "presentation/sales/pos/cart_item.h"

#include <algorithm>

// The parameter is moved from, so price and unit are read through this->product, which is
// declared, and so initialised, first.
CartItem::CartItem(ProductModel product)
    : product(std::move(product)), price(this->product.price), unitName(this->product.unit) {}

// A missing factor of 0 counts as 1, so a carton line never comes to zero base units.
int CartItem::factor() const {
  return std::max(product.conversionFactor, 1);
}

QString CartItem::cartonLabel() const {
  return product.subUnitName && !product.subUnitName->isEmpty() ? *product.subUnitName : QStringLiteral("كرتونة");
}

QString CartItem::stockKey() const {
  return product.id ? *product.id : product.name;
}

// Lines are rounded before they are added, so the sum agrees with the line totals shown; the last
// rounding removes floating-point residue.
double CartModel::total(int decimals) const {
  double sum = 0;
  for (const CartItem& item : m_items) sum += item.total(decimals);
  return Money::round(sum, decimals);
}

int CartModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CartModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_items.size()) return {};
  const CartItem& item = m_items.at(index.row());
  switch (role) {
    case NameRole:
      return item.product.name;
    case PriceRole:
      return item.price;
    case QuantityRole:
      return item.quantity;
    case PriceTypeRole:
      return item.priceType;
    case IsSubUnitRole:
      return item.isSubUnit;
    case UnitNameRole:
      return item.unitName.value_or(QString());
    case TotalRole:
      return item.total();
    default:
      return {};
  }
}

QHash<int, QByteArray> CartModel::roleNames() const {
  return {{NameRole, "name"},           {PriceRole, "price"},         {QuantityRole, "quantity"},
          {PriceTypeRole, "priceType"}, {IsSubUnitRole, "isSubUnit"}, {UnitNameRole, "unitName"},
          {TotalRole, "total"}};
}

void CartModel::append(CartItem item) {
  beginInsertRows({}, int(m_items.size()), int(m_items.size()));
  m_items << std::move(item);
  endInsertRows();
  emit countChanged();
}

// The row must exist. The row count stays the same, so only dataChanged is raised, which
// CheckoutState listens to.
void CartModel::replace(int row, CartItem item) {
  m_items[row] = std::move(item);
  emit dataChanged(index(row), index(row));
}

void CartModel::remove(int row) {
  beginRemoveRows({}, row, row);
  m_items.removeAt(row);
  endRemoveRows();
  emit countChanged();
}

void CartModel::reset(QList<CartItem> items) {
  beginResetModel();
  m_items = std::move(items);
  endResetModel();
  emit countChanged();
}
