#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app_export.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "presentation/sales/quotations/quotations_view_state.h"

// The quotation create screen over the quotations controller, which keeps the cart, the customer and the validity
// between visits: the product tiles of the filtered catalogue, the review sheet's lines, customer and validity, the
// price dialog, saving, and the questions before emptying the cart or leaving with lines in it.
class APP_EXPORT QuotationCreateViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QuotationsController* controller READ controller CONSTANT)
  // Rows with "name", "detail" (category and unit) and "price".
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
  Q_PROPERTY(int lineCount READ lineCount NOTIFY cartChanged)
  // Rows with "name", "price" and "quantity".
  Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
  Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
  Q_PROPERTY(QString reviewText READ reviewText NOTIFY cartChanged)
  Q_PROPERTY(QStringList customerNames READ customerNames NOTIFY customersChanged)
  // -1 without a chosen customer.
  Q_PROPERTY(int customerIndex READ customerIndex NOTIFY cartChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

 public:
  // Takes the registered services.
  explicit QuotationCreateViewState(QObject* parent = nullptr);
  explicit QuotationCreateViewState(QuotationScreenServices services, QObject* parent = nullptr);

  QuotationsController* controller() const { return m_quotations; }
  QAbstractItemModel* products() { return &m_products; }
  int lineCount() const;
  QAbstractItemModel* lines() { return &m_lines; }
  QString totalText() const;
  QString reviewText() const;
  QStringList customerNames() const;
  int customerIndex() const;
  bool saving() const;

  Q_INVOKABLE void addProduct(int row);
  // The camera scanner; the product of the code read is added.
  Q_INVOKABLE void openScanner();
  Q_INVOKABLE void chooseCustomer(int index);
  // A whole number of days, or none when the text does not read as one.
  Q_INVOKABLE void setValidityText(const QString& text);
  Q_INVOKABLE void openReview();
  Q_INVOKABLE void editPrice(int row);
  // The price dialog's text: a decimal number sets the line's price, anything else keeps it.
  Q_INVOKABLE void setPriceText(int row, const QString& text);
  Q_INVOKABLE QString priceEditText(int row) const;
  Q_INVOKABLE void askClear();
  Q_INVOKABLE void leave();
  Q_INVOKABLE void save();

  QCoro::Task<> saveQuotation();
  QCoro::Task<> confirmClear();
  QCoro::Task<> confirmLeave();

 signals:
  void productsChanged();
  void cartChanged();
  void customersChanged();
  void savingChanged();
  // The screen closes: after a save, or on leaving.
  void closeRequested();

 private:
  QString amount(double value) const;
  void showProducts();
  void showLines();
  QCoro::Task<bool> ask(QString title, QString message, QString confirmText);

  QPointer<QuotationsController> m_quotations;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  RowListModel m_products{{"name", "detail", "price"}};
  RowListModel m_lines{{"name", "price", "quantity"}};
};
