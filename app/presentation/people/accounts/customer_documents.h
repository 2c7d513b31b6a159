#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>
#include <utility>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/printing/receipt_printer.h"
#include "services/rules/account_statement.h"

class PdfService;

// Where a customer account hands what it prints besides its invoices (those go through SaleDocuments): the
// statement and the report of selected invoices open in the preview, a ledger row's voucher goes to the receipt
// printer's preview.
class APP_EXPORT CustomerDocuments {
 public:
  using InvoiceWithLines = std::pair<SaleModel, QList<SaleItemModel>>;

  virtual ~CustomerDocuments() = default;
  // The whole history when `period` is none.
  virtual QCoro::Task<> showStatement(PersonModel customer, std::optional<Period> period,
                                      AccountStatement statement) = 0;
  virtual QCoro::Task<> showSelectedInvoices(PersonModel customer, QList<InvoiceWithLines> invoices) = 0;
  // The row's voucher with the balance left after it (none: no balance printed).
  virtual QCoro::Task<> printVoucher(QString customerName, std::optional<double> remaining,
                                     VaultTransactionModel row) = 0;
};

// The documents laid out by the document service, the vouchers previewed by the receipt printer; one for the whole
// process.
class APP_EXPORT PrintedCustomerDocuments : public QObject, public CustomerDocuments {
  Q_OBJECT

 public:
  PrintedCustomerDocuments(PdfService& pdf, ReceiptPrinter printer, QObject* parent = nullptr)
      : QObject(parent), m_pdf(pdf), m_printer(std::move(printer)) {}

  QCoro::Task<> showStatement(PersonModel customer, std::optional<Period> period, AccountStatement statement) override;
  QCoro::Task<> showSelectedInvoices(PersonModel customer, QList<InvoiceWithLines> invoices) override;
  QCoro::Task<> printVoucher(QString customerName, std::optional<double> remaining, VaultTransactionModel row) override;

 private:
  PdfService& m_pdf;
  ReceiptPrinter m_printer;
};
