#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "app_export.h"

class CurrencyService;
class Navigator;
class PersonEntryForm;
class SalesController;

// The point of sale's quick customer sheet's form: the customer stored and made the cart's customer.
APP_EXPORT PersonEntryForm* newQuickCustomerForm(SalesController& sales, Navigator* navigator,
                                                 QObject* parent = nullptr);

// The customer sheet of the checkout: the store's customers filtered on every keystroke by the controller's search
// (a name in any case, phone digits with or without the trunk 0), the cart's customer marked by id (so it stays
// marked after the list is reloaded), a choice that selects and closes, and the quick customer sheet.
class APP_EXPORT CustomerPicker : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the checkout")
  // One row per customer shown: {id, name, phone, initial (empty for a nameless one), balanceText, owes, selected}.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY rowsChanged)

 public:
  CustomerPicker(SalesController& sales, CurrencyService* currency, Navigator* navigator, QObject* parent = nullptr);

  // Opens the sheet with an empty search.
  static void open(SalesController& sales, CurrencyService* currency, Navigator* navigator);

  QVariantList rows() const;
  QString search() const;
  void setSearch(const QString& text);

  // The customer of that id becomes the cart's customer.
  Q_INVOKABLE void choose(const QString& id);
  // The quick customer sheet, over the point of sale once this sheet has closed.
  Q_INVOKABLE void newCustomer();

 signals:
  void rowsChanged();

 private:
  QPointer<SalesController> m_sales;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
};
