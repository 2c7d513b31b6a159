#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/row_list_model.h"
#include "services/rules/product_lookup.h"
#include "services/rules/sale_profit.h"

class CurrencyService;
class SalesController;

// The profit sheet of one sale over the profit rule (ProfitSheet): its revenue, the invoice discount shared over
// the lines, its cost, its profit or loss with the margin, and the same line by line, from the lines as they stand
// when the sheet opens. A returned sale shows its figures from before the return.
class APP_EXPORT ProfitSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the sale details")
  Q_PROPERTY(QString number READ number CONSTANT)
  Q_PROPERTY(bool returned READ returned CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY figuresChanged)
  Q_PROPERTY(bool loss READ loss NOTIFY figuresChanged)
  Q_PROPERTY(QString caption READ caption NOTIFY figuresChanged)
  Q_PROPERTY(QString marginText READ marginText NOTIFY figuresChanged)
  Q_PROPERTY(QString profitText READ profitText NOTIFY figuresChanged)
  Q_PROPERTY(QString revenueText READ revenueText NOTIFY figuresChanged)
  Q_PROPERTY(QString costText READ costText NOTIFY figuresChanged)
  // Empty without an invoice discount; else the sentence saying how it was shared.
  Q_PROPERTY(QString discountNote READ discountNote NOTIFY figuresChanged)
  Q_PROPERTY(bool someLineWithoutCost READ someLineWithoutCost NOTIFY figuresChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY figuresChanged)
  // Rows with "name", "detail", "profit" (signed text with the currency), "negative" and "hasCost".
  Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)

 public:
  ProfitSheetState(SaleModel sale, SalesController* sales, CurrencyService* currency, QObject* parent = nullptr);

  QString number() const { return m_sale.displayInvoiceNumber(); }
  bool returned() const { return m_sale.isReturn; }
  bool loading() const { return m_loading; }
  bool loss() const { return m_figures.isLoss(); }
  QString caption() const;
  QString marginText() const;
  QString profitText() const;
  QString revenueText() const { return amount(m_figures.revenue); }
  QString costText() const { return amount(m_figures.cost); }
  QString discountNote() const;
  bool someLineWithoutCost() const { return m_figures.someLineWithoutCost(); }
  QString heading() const;
  QAbstractItemModel* lines() { return &m_rows; }
  const ProfitSheet& figures() const { return m_figures; }

 signals:
  void figuresChanged();

 private:
  QCoro::Task<> load();
  QVariantMap row(const ProfitLine& line);
  QString amount(double value) const;

  SaleModel m_sale;
  QPointer<SalesController> m_sales;
  QPointer<CurrencyService> m_currency;
  ProductLookup m_products;
  ProfitSheet m_figures;
  RowListModel m_rows{{"name", "detail", "profit", "negative", "hasCost"}};
  bool m_loading = true;
};
