#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "presentation/frame/row_list_model.h"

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
  // One row per customer shown: "customerId", "name", "phone", "initial" (empty for a nameless one), "balanceText",
  // "owes" and "selected".
  Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY rowsChanged)

 public:
  CustomerPicker(SalesController& sales, CurrencyService* currency, Navigator* navigator, QObject* parent = nullptr);

  // Opens the sheet with an empty search.
  static void open(SalesController& sales, CurrencyService* currency, Navigator* navigator);

  QAbstractItemModel* rows() { return &m_rows; }
  QString search() const;
  void setSearch(const QString& text);

  // The customer of that id becomes the cart's customer.
  Q_INVOKABLE void choose(const QString& id);
  // The quick customer sheet, over the point of sale once this sheet has closed.
  Q_INVOKABLE void newCustomer();

 signals:
  void rowsChanged();

 private:
  void showRows();

  QPointer<SalesController> m_sales;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  RowListModel m_rows{{"customerId", "name", "phone", "initial", "balanceText", "owes", "selected"}};
};
