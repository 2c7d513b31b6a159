#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/money.h"
#include "data/models/catalogue/product_model.h"

// One line of the cart: a product in one selling unit (its base unit, or cartons of conversionFactor base units)
// with its price, price tier and quantity. A product without an id is a placeholder: a quick sale, or a line of a
// saved sale whose product the catalogue no longer has.
struct APP_EXPORT CartItem {
  ProductModel product;
  double price = 0;     // of one unit of the line (one carton for a carton line)
  double quantity = 1;  // in the line's unit
  QString priceType = QStringLiteral("retail");
  bool isSubUnit = false;
  std::optional<QString> unitName;
  // What returns already took back of a saved sale's line being edited; the edit changes the open quantity only.
  double returnedQuantity = 0;

  explicit CartItem(ProductModel product);

  // Price times quantity, rounded as the line's printed total is.
  double total(int decimals = Money::kDefaultDecimals) const { return Money::lineTotal(quantity, price, decimals); }
  // Base units per carton of the line's product, at least 1.
  int factor() const;
  double baseQuantity() const { return isSubUnit ? quantity * factor() : quantity; }
  // The carton's label: the product's own, else "كرتونة".
  QString cartonLabel() const;
  // The key the stock checks of an edit use: the product's id, or its name when it has none.
  QString stockKey() const;
};

// The cart as the screens bind to it, one row per line in the order added.
class APP_EXPORT CartModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role {
    NameRole = Qt::UserRole + 1,  // the product's name
    PriceRole,                    // one unit of the line
    QuantityRole,                 // in the line's unit
    PriceTypeRole,                // "retail", "half_wholesale" or "wholesale"
    IsSubUnitRole,                // a carton line
    UnitNameRole,                 // the unit label stored with the sale line
    TotalRole,                    // price times quantity, rounded
  };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<CartItem>& items() const { return m_items; }
  // The sum of the lines' totals: the sale's gross.
  double total(int decimals = Money::kDefaultDecimals) const;
  const CartItem& at(int row) const { return m_items.at(row); }
  void append(CartItem item);
  void replace(int row, CartItem item);
  void remove(int row);
  void reset(QList<CartItem> items = {});

 signals:
  void countChanged();

 private:
  QList<CartItem> m_items;
};
