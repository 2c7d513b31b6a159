/*
 * Packs a customer's account into the input types of the document service. The statement and the
 * invoice report end there, while a voucher comes back as PDF bytes that are passed on to the
 * receipt printer's preview.
 */
#include "presentation/people/accounts/customer_documents.h"

#include "services/documents/pdf_service.h"

QCoro::Task<> PrintedCustomerDocuments::showStatement(PersonModel customer, std::optional<Period> period,
                                                      AccountStatement statement) {
  return m_pdf.generateAccountStatement(
      StatementReportInput::of(std::move(customer), false, period, std::move(statement)));
}

QCoro::Task<> PrintedCustomerDocuments::showSelectedInvoices(PersonModel customer, QList<InvoiceWithLines> invoices) {
  CustomerInvoicesInput input{std::move(customer), {}};
  // The list was taken by value, so each sale and its lines can be moved out; the report keeps the
  // order the invoices came in.
  for (auto& [sale, lines] : invoices) input.invoices.append({std::move(sale), std::move(lines)});
  return m_pdf.generateCustomerDetailedInvoicesReport(std::move(input));
}

QCoro::Task<> PrintedCustomerDocuments::printVoucher(QString customerName, std::optional<double> remaining,
                                                     VaultTransactionModel row) {
  // GCC 12: the input named before the await.
  VoucherInput voucher{.row = std::move(row), .partyName = std::move(customerName), .remainingBalance = remaining};
  QByteArray pdf = co_await m_pdf.generateThermalVoucherReceipt(std::move(voucher));
  co_await m_printer.preview(std::move(pdf));
}
