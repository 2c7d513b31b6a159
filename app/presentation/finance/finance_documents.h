#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "services/printing/receipt_printer.h"

class PdfService;

// Where the vault and the expenses hand what they print: the A4 reports and the A5 receipts open in the preview, the
// thermal voucher goes to the receipt printer's preview.
class APP_EXPORT FinanceDocuments {
 public:
  virtual ~FinanceDocuments() = default;
  // The period's income and expense are summed from `rows` by the one cash rule, as the screen sums them.
  virtual QCoro::Task<> showVaultReport(std::optional<DateTime> start, std::optional<DateTime> end,
                                        QList<VaultTransactionModel> rows, double balance) = 0;
  virtual QCoro::Task<> showExpensesReport(QList<ExpenseModel> expenses, QString periodLabel) = 0;
  virtual QCoro::Task<> showExpenseReceipt(ExpenseModel expense) = 0;
  // The A5 receipt or payment voucher of a row; the party and the balance when the row has a person.
  virtual QCoro::Task<> showTransactionReceipt(VaultTransactionModel row, std::optional<QString> partyName,
                                               std::optional<double> balance) = 0;
  // The thermal voucher; `invoiceNumber` only for a row linked to its invoice.
  virtual QCoro::Task<> printVoucher(std::optional<QString> partyName, std::optional<double> balance,
                                     VaultTransactionModel row, std::optional<QString> category,
                                     std::optional<QString> invoiceNumber) = 0;
};

// The documents laid out by the document service, the vouchers previewed by the receipt printer; one for the whole
// process.
class APP_EXPORT PrintedFinanceDocuments : public QObject, public FinanceDocuments {
  Q_OBJECT

 public:
  PrintedFinanceDocuments(PdfService& pdf, ReceiptPrinter printer, QObject* parent = nullptr)
      : QObject(parent), m_pdf(pdf), m_printer(std::move(printer)) {}

  QCoro::Task<> showVaultReport(std::optional<DateTime> start, std::optional<DateTime> end,
                                QList<VaultTransactionModel> rows, double balance) override;
  QCoro::Task<> showExpensesReport(QList<ExpenseModel> expenses, QString periodLabel) override;
  QCoro::Task<> showExpenseReceipt(ExpenseModel expense) override;
  QCoro::Task<> showTransactionReceipt(VaultTransactionModel row, std::optional<QString> partyName,
                                       std::optional<double> balance) override;
  QCoro::Task<> printVoucher(std::optional<QString> partyName, std::optional<double> balance, VaultTransactionModel row,
                             std::optional<QString> category, std::optional<QString> invoiceNumber) override;

 private:
  PdfService& m_pdf;
  ReceiptPrinter m_printer;
};
