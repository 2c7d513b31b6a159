/*
 * Packs each finance print request into the document service's input and hands back a task, so the
 * caller's await covers the whole job. The reports and A5 receipts pass the service's own task
 * straight through; only the thermal voucher has two steps, the PDF bytes first and the receipt
 * printer's preview after them.
 */
#include "presentation/finance/finance_documents.h"

#include "services/documents/pdf_service.h"

QCoro::Task<> PrintedFinanceDocuments::showVaultReport(std::optional<DateTime> start, std::optional<DateTime> end,
                                                       QList<VaultTransactionModel> rows, double balance) {
  // The fields are filled by position, and start and end share a type, so swapping them would
  // still compile.
  return m_pdf.generateVaultReport(VaultReportInput{std::move(rows), start, end, balance});
}

QCoro::Task<> PrintedFinanceDocuments::showExpensesReport(QList<ExpenseModel> expenses, QString periodLabel) {
  return m_pdf.generateExpensesReport(ExpensesReportInput{std::move(expenses), std::move(periodLabel)});
}

QCoro::Task<> PrintedFinanceDocuments::showExpenseReceipt(ExpenseModel expense) {
  return m_pdf.generateExpenseReceipt(std::move(expense));
}

QCoro::Task<> PrintedFinanceDocuments::showTransactionReceipt(VaultTransactionModel row,
                                                              std::optional<QString> partyName,
                                                              std::optional<double> balance) {
  // The category and the invoice number are not named, so they keep the struct's defaults; only
  // printVoucher fills them.
  return m_pdf.generateTransactionReceipt(
      VoucherInput{.row = std::move(row), .partyName = std::move(partyName), .remainingBalance = balance});
}

QCoro::Task<> PrintedFinanceDocuments::printVoucher(std::optional<QString> partyName, std::optional<double> balance,
                                                    VaultTransactionModel row, std::optional<QString> category,
                                                    std::optional<QString> invoiceNumber) {
  // GCC 12: the input named before the await.
  VoucherInput voucher{.row = std::move(row),
                       .partyName = std::move(partyName),
                       .remainingBalance = balance,
                       .category = std::move(category),
                       .invoiceNumber = std::move(invoiceNumber)};
  QByteArray pdf = co_await m_pdf.generateThermalVoucherReceipt(std::move(voucher));
  // Reached only once the layout has given its bytes. m_printer is read after that await, so this
  // object must outlive the job.
  co_await m_printer.preview(std::move(pdf));
}
