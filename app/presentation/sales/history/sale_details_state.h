#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/sales/history/sales_history.h"
#include "services/rules/product_lookup.h"

class CurrencyService;
class Navigator;
class SalesController;

// The details sheet of one past sale: its number, date, payment, customer and creator, its lines with what was
// returned of each, its total, and the actions its state allows: printing, editing,
// a full return, the partial return of a line and the profit analysis; a cancelled sale offers none, a returned one
// neither editing nor another return. Each action goes to the point of sale's controller; edit and full return ask
// first, in a dialog that closes only once the work was done. When the point of sale's sales list reloads (a return,
// an edit or a pull changed the store), the sheet takes the sale as listed now and reads its lines again.
class APP_EXPORT SaleDetailsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the sales history")
  Q_PROPERTY(QString number READ number NOTIFY saleChanged)
  Q_PROPERTY(QString dateText READ dateText NOTIFY saleChanged)
  Q_PROPERTY(QString paymentText READ paymentText NOTIFY saleChanged)
  Q_PROPERTY(bool paidInCash READ paidInCash NOTIFY saleChanged)
  // Empty without a customer, or without a creator.
  Q_PROPERTY(QString customerName READ customerName NOTIFY saleChanged)
  Q_PROPERTY(QString createdBy READ createdBy NOTIFY saleChanged)
  Q_PROPERTY(QString itemsText READ itemsText NOTIFY saleChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY saleChanged)
  Q_PROPERTY(bool cancelled READ cancelled NOTIFY saleChanged)
  Q_PROPERTY(bool returned READ returned NOTIFY saleChanged)
  Q_PROPERTY(bool canPrint READ canPrint NOTIFY saleChanged)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY saleChanged)
  Q_PROPERTY(bool canReturn READ canReturn NOTIFY saleChanged)
  Q_PROPERTY(bool canAnalyseProfit READ canAnalyseProfit NOTIFY saleChanged)
  Q_PROPERTY(QString profitText READ profitText NOTIFY saleChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY linesChanged)
  // Rows with "name", "badge", "carton", "subtitle", "amount", "returnedTag" (empty when nothing came back) and
  // "returnable" (the partial-return button).
  Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)

 public:
  // `customerName` is the name the history found for the sale's customer.
  SaleDetailsState(SaleModel sale, QString customerName, SalesController* sales, CurrencyService* currency,
                   Navigator* navigator, QObject* parent = nullptr);

  QString number() const { return m_sale.displayInvoiceNumber(); }
  QString dateText() const;
  QString paymentText() const;
  bool paidInCash() const { return m_sale.paymentType == u"cash"; }
  QString customerName() const { return m_customerName; }
  QString createdBy() const { return m_sale.createdByName.value_or(QString()); }
  QString itemsText() const;
  QString totalText() const { return amount(m_sale.total); }
  bool cancelled() const { return m_sale.isDeleted; }
  bool returned() const { return m_sale.isReturn; }
  bool canPrint() const { return m_actions.print; }
  bool canEdit() const { return m_actions.edit; }
  bool canReturn() const { return m_actions.fullReturn; }
  bool canAnalyseProfit() const { return m_actions.profit; }
  QString profitText() const;
  bool loading() const { return m_loading; }
  QAbstractItemModel* lines() { return &m_rows; }

  Q_INVOKABLE void printThermal();
  Q_INVOKABLE void printA4();
  // Close the sheet and ask: the edit instructions, or the full return's confirmation.
  Q_INVOKABLE void edit();
  Q_INVOKABLE void returnAll();
  // The partial-return dialog of the line at `row`, over the sheet; the sheet follows what it wrote.
  Q_INVOKABLE void returnPart(int row);
  // The profit sheet, over this one.
  Q_INVOKABLE void analyseProfit();

 signals:
  void saleChanged();
  void linesChanged();

 private:
  QCoro::Task<> load();
  // The sale as the point of sale lists it now, its lines read again; nothing when it is no longer listed.
  void follow();
  QVariantMap row(const SaleItemModel& line);
  QString amount(double value) const;
  QString currencySymbol() const;

  SaleModel m_sale;
  QString m_customerName;
  QPointer<SalesController> m_sales;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  SalesHistory::SaleActions m_actions;
  ProductLookup m_products;
  QList<SaleItemModel> m_lines;
  RowListModel m_rows{{"name", "badge", "carton", "subtitle", "amount", "returnedTag", "returnable"}};
  bool m_loading = true;
};
