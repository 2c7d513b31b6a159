#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <memory>

#include "app_export.h"

class AuthService;
class CurrencyService;
class Navigator;
class ProductGridModel;
class SalesController;
class SettingsService;
class WhatsAppSender;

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

 public:
  static inline const QString kSalesPermission = QStringLiteral("sales");

  // Takes the registered services; without a sales controller the screen shows the gate and nothing else.
  explicit SalesViewState(QObject* parent = nullptr);
  SalesViewState(SalesController* sales, AuthService* auth, SettingsService* settings, CurrencyService* currency,
                 Navigator* navigator, QObject* parent = nullptr);
  ~SalesViewState() override;

  QObject* sales() const;
  QAbstractItemModel* products() const;
  QAbstractItemModel* cart() const;
  bool canSell() const;
  QString layoutMode() const;
  QString currency() const;
  QString totalText() const;
  int lineCount() const;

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
  Q_INVOKABLE void openQuickSale();
  // The past sales, over the same controller and its filters.
  Q_INVOKABLE void openHistory();
  Q_INVOKABLE void clearCart();
  Q_INVOKABLE void setLayoutMode(const QString& mode);

 signals:
  void canSellChanged();
  void layoutModeChanged();
  void currencyChanged();
  void cartChanged();

 private:
  QPointer<SalesController> m_sales;
  QPointer<AuthService> m_auth;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  std::unique_ptr<ProductGridModel> m_products;
};
