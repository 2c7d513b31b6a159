#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/vault_transaction_model.h"

// Where the vault and the expenses hand what they print: the A4 reports and the A5 receipts open in the preview, the
// thermal voucher goes to the receipt printer's preview. Laid out by the document service once these documents
// exist; until then nothing is registered and the screens say that printing is not available.
class APP_EXPORT FinanceDocuments {
 public:
  virtual ~FinanceDocuments() = default;
  virtual QCoro::Task<> showVaultReport(std::optional<DateTime> start, std::optional<DateTime> end,
                                        QList<VaultTransactionModel> rows, double income, double expense,
                                        double balance) = 0;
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
