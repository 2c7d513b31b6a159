#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "app_export.h"

class LinkOpener;
class AuthService;
class CurrencyService;
class Navigator;
class ProductGridModel;
class SalesController;
class SettingsService;
class WarehouseController;

// The point-of-sale screen's rules: the permission gate, the product area's arrangement, what a tap on a product
// does, and the sheets it opens. Everything it shows lives in the sales controller and the settings; the screen
// binds to `sales` for the search, categories, cart and totals.
class APP_EXPORT SalesViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* sales READ sales CONSTANT)
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
  Q_PROPERTY(QAbstractItemModel* cart READ cart CONSTANT)
  Q_PROPERTY(bool canSell READ canSell NOTIFY canSellChanged)
  Q_PROPERTY(QString layoutMode READ layoutMode NOTIFY layoutModeChanged)
  Q_PROPERTY(QString currency READ currency NOTIFY currencyChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
  Q_PROPERTY(int lineCount READ lineCount NOTIFY cartChanged)
  Q_PROPERTY(bool editing READ editing NOTIFY cartChanged)
  // The selling-warehouse bar: shown with two warehouses or more; each entry is the name, the default one marked.
  Q_PROPERTY(bool showsWarehouses READ showsWarehouses NOTIFY warehousesChanged)
  Q_PROPERTY(QStringList warehouseNames READ warehouseNames NOTIFY warehousesChanged)
  // The entry shown as chosen: the selected warehouse, else the first.
  Q_PROPERTY(int warehouseIndex READ warehouseIndex NOTIFY warehousesChanged)

 public:
  static inline const QString kSalesPermission = QStringLiteral("sales");

  // Takes the registered services; without a sales controller the screen shows the gate and nothing else.
  explicit SalesViewState(QObject* parent = nullptr);
  SalesViewState(SalesController* sales, AuthService* auth, SettingsService* settings, CurrencyService* currency,
                 Navigator* navigator, WarehouseController* warehouses, LinkOpener* links, QObject* parent = nullptr);
  ~SalesViewState() override;

  QObject* sales() const;
  QAbstractItemModel* products() const;
  QAbstractItemModel* cart() const;
  bool canSell() const;
  QString layoutMode() const;
  QString currency() const;
  QString totalText() const;
  int lineCount() const;
  bool editing() const;
  bool showsWarehouses() const;
  QStringList warehouseNames() const;
  int warehouseIndex() const;
  // Sells from the warehouse of that entry; the products then show its stock.
  Q_INVOKABLE void chooseWarehouse(int index);

  // The arrangement sheet's choices, {key, label, icon}, in the order shown.
  Q_INVOKABLE static QVariantList layoutChoices();
  Q_INVOKABLE static QVariantList sortChoices();
  // A sort row: the controller's order, saved with the settings.
  Q_INVOKABLE void setSortOption(const QString& option);
  Q_INVOKABLE void openArrangement();

  // The grid's columns: the layout's base count plus 0, 2 or 3 by the window's width (up to 800, up to 1200,
  // beyond); any layout but "grid2" and "grid4" counts as "grid3".
  Q_INVOKABLE static int columnsFor(const QString& layout, double windowWidth);
  Q_INVOKABLE static int spacingFor(const QString& layout);
  // Width over height of a cell.
  Q_INVOKABLE static double aspectFor(const QString& layout);

  // An amount as the screens write it: the formatted figure, a blank and the currency.
  Q_INVOKABLE QString amount(double value) const;
  // A quantity with at least one decimal (1.0, 0.5), as the summary bar's chips write it.
  Q_INVOKABLE static QString quantityText(double value);

  // A tap on the product of that row: refused with a message when blocked, the unit sheet for a packaged product,
  // else added in its base unit. `fromList` applies the list row's packaging words rather than the card's.
  Q_INVOKABLE void tapProduct(int row, bool fromList = false);
  // Whether the card's or the row's rule sends the product to the unit sheet.
  static bool opensUnitSheet(const struct ProductModel& product, bool fromList);
  Q_INVOKABLE void openCheckout();
  // The quantity sheet of that cart line.
  Q_INVOKABLE void editQuantity(int row);
  Q_INVOKABLE void openScanner();
  Q_INVOKABLE void openQuickSale();
  // The past sales, over the same controller and its filters.
  Q_INVOKABLE void openHistory();
  // Empties the cart; while a saved sale is edited it asks first.
  Q_INVOKABLE void clearCart();
  Q_INVOKABLE void setLayoutMode(const QString& mode);

 signals:
  void canSellChanged();
  void layoutModeChanged();
  void currencyChanged();
  void cartChanged();
  void warehousesChanged();

 private:
  QPointer<SalesController> m_sales;
  QPointer<AuthService> m_auth;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  QPointer<WarehouseController> m_warehouses;
  QPointer<LinkOpener> m_links;
  std::unique_ptr<ProductGridModel> m_products;
};
