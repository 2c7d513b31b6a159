#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"

class CurrencyService;
class Navigator;
class SalesController;
class SettingsService;

// The unit sheet of one product: the base unit and the carton with their prices and what is available of each,
// worked out once when the sheet opens, and the choice that adds the line.
class APP_EXPORT UnitChoice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the point of sale")
  Q_PROPERTY(QString productName READ productName CONSTANT)
  Q_PROPERTY(QString baseTitle READ baseTitle CONSTANT)
  Q_PROPERTY(QString basePrice READ basePrice CONSTANT)
  Q_PROPERTY(QString baseAvailable READ baseAvailable CONSTANT)
  Q_PROPERTY(bool baseInStock READ baseInStock CONSTANT)
  Q_PROPERTY(QString cartonTitle READ cartonTitle CONSTANT)
  Q_PROPERTY(QString cartonPrice READ cartonPrice CONSTANT)
  Q_PROPERTY(QString cartonAvailable READ cartonAvailable CONSTANT)
  Q_PROPERTY(bool noFullCarton READ noFullCarton CONSTANT)
  // "(12 قطعة)" for a factor above 1, else empty.
  Q_PROPERTY(QString factorLine READ factorLine CONSTANT)

 public:
  UnitChoice(SalesController& sales, ProductModel product, SettingsService* settings, CurrencyService* currency,
             Navigator* navigator, QObject* parent = nullptr);

  QString productName() const { return m_product.name; }
  QString baseTitle() const;
  QString basePrice() const;
  QString baseAvailable() const;
  bool baseInStock() const { return m_stock > 0; }
  QString cartonTitle() const;
  QString cartonPrice() const;
  QString cartonAvailable() const;
  bool noFullCarton() const { return fullCartons() < 1; }
  QString factorLine() const;

  int factor() const;
  double cartonPriceValue() const;
  qint64 fullCartons() const;
  QString baseLabel() const;
  QString cartonLabel() const;

  Q_INVOKABLE void chooseBase();
  // Refused with a message when no whole carton is available and negative stock is not allowed.
  Q_INVOKABLE void chooseCarton();

 private:
  QString priced(double value) const;

  SalesController& m_sales;
  ProductModel m_product;
  QPointer<SettingsService> m_settings;
  QPointer<Navigator> m_navigator;
  QString m_symbol;
  double m_stock;
};
