#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include "app_export.h"
#include "presentation/inventory/products/product_fields_form.h"

class Navigator;
class SupplierDetailsController;

// The purchase sheet's form for a product typed by hand: its fields, filled from a stored product when a proposed
// name is chosen, and the check that the account's manual product receives. Required fields are checked in the
// form's order, each with its own message; typed numbers go through the money module, so "1,000" or a carton
// factor of 2.5 are refused with a message rather than read as something else. The form closes only after the
// product was written and put into the cart; the button waits while it is written.
class APP_EXPORT PurchaseProductForm : public ProductFieldsForm {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the purchase sheet")
  Q_PROPERTY(QStringList nameSuggestions READ nameSuggestions CONSTANT)
  Q_PROPERTY(QStringList categorySuggestions READ categorySuggestions CONSTANT)
  Q_PROPERTY(QStringList unitSuggestions READ unitSuggestions CONSTANT)

 public:
  PurchaseProductForm(SupplierDetailsController& account, Navigator* navigator, QString initialName,
                      QObject* parent = nullptr);

  QStringList nameSuggestions() const;
  QStringList categorySuggestions() const;
  QStringList unitSuggestions() const;

  // A proposed name: the stored product's category, unit, carton, cost, prices and barcode fill the form; the
  // quantity and the expiry date stay.
  Q_INVOKABLE void chooseName(const QString& name);
  Q_INVOKABLE void save();
  // True when the product went into the cart (the form then closes through `saved`).
  QCoro::Task<bool> submit();

 private:
  void refuse(const QString& message);

  QPointer<SupplierDetailsController> m_account;
};
