/*
 * Turns one product into two ways of selling it, by base unit or by carton, and adds the chosen
 * one to the cart. Stock and currency symbol are read once in the constructor, so every text shows
 * the state of that moment. The carton figures rest on factor(), and chooseCarton checks the stock
 * before it passes the product on.
 */
#include "presentation/sales/pos/unit_choice.h"

#include <cmath>

#include "core/utils/formatters.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/pos/sales_controller.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

// m_stock is computed from the member m_product, since the parameter has been moved from by then.
// This relies on m_product being declared before m_stock.
UnitChoice::UnitChoice(SalesController& sales, ProductModel product, SettingsService* settings,
                       CurrencyService* currency, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_sales(sales),
      m_product(std::move(product)),
      m_settings(settings),
      m_navigator(navigator),
      m_symbol(currency ? currency->currencySymbol() : QString()),
      m_stock(sales.catalogue()->sellingStock(m_product)) {}

// Never below 1, so dividing the stock by it is defined and a product without a factor counts as a
// carton of one.
int UnitChoice::factor() const {
  return m_product.conversionFactor > 1 ? m_product.conversionFactor : 1;
}

// Both prices are per base unit: wholesale 4.5 with factor 12 gives 54, and without a wholesale
// price the retail price is multiplied instead.
double UnitChoice::cartonPriceValue() const {
  return (m_product.priceWholesale > 0 ? m_product.priceWholesale : m_product.price) * factor();
}

// Rounds down, so 30 pieces at 12 per carton are 2 cartons.
qint64 UnitChoice::fullCartons() const {
  return qint64(std::floor(m_stock / factor()));
}

// A base unit itself named carton falls back to the piece label, or both choices would read alike.
QString UnitChoice::baseLabel() const {
  const QString unit = m_product.unit.value_or(QString());
  return unit.isEmpty() || unit == QLatin1String("كرتونة") ? QStringLiteral("قطعة") : unit;
}

QString UnitChoice::cartonLabel() const {
  const QString label = m_product.subUnitName.value_or(QString());
  return label.isEmpty() ? QStringLiteral("كرتونة") : label;
}

QString UnitChoice::priced(double value) const {
  const QString figure = SmartFormatter::formatFixed(value, 2);
  return m_symbol.isEmpty() ? figure : m_symbol + u' ' + figure;
}

QString UnitChoice::baseTitle() const {
  return QStringLiteral("بـ ") + baseLabel();
}

QString UnitChoice::basePrice() const {
  return priced(m_product.price);
}

QString UnitChoice::baseAvailable() const {
  return QStringLiteral("متوفر: ") + SmartFormatter::formatQuantity(m_stock) + u' ' + baseLabel();
}

QString UnitChoice::cartonTitle() const {
  return QStringLiteral("بالـ ") + cartonLabel();
}

QString UnitChoice::cartonPrice() const {
  return priced(cartonPriceValue());
}

QString UnitChoice::cartonAvailable() const {
  return QStringLiteral("متوفر: ") + QString::number(fullCartons()) + u' ' + cartonLabel();
}

QString UnitChoice::factorLine() const {
  return factor() > 1 ? u'(' + QString::number(factor()) + u' ' + baseLabel() + u')' : QString();
}

void UnitChoice::chooseBase() {
  m_sales.addToCart(m_product, false);
}

void UnitChoice::chooseCarton() {
  // The setting is read at the press, not when the sheet opened; without settings, negative stock
  // counts as not allowed.
  if (noFullCarton() && !(m_settings && m_settings->allowNegativeStock())) {
    if (m_navigator)
      m_navigator->showSnackbar({.title = QStringLiteral("نفاد المخزون"),
                                 .message = QStringLiteral("لا تتوفر كرتونات كاملة (المتوفر: ") +
                                            SmartFormatter::formatQuantity(m_stock) + u' ' + baseLabel() + u')',
                                 .tone = SnackbarRequest::Tone::Error});
    return;
  }
  m_sales.addToCart(m_product, true);
}
