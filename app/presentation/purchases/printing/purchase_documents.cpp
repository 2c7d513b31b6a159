/*
 * Hands purchase data to the document service and sends the result where it belongs. The A4
 * invoice, the statement and the report of selected invoices are passed on by returning the
 * service's own task. The receipt and the voucher come back as PDF bytes for the receipt printer's
 * preview, and the shared invoice comes back with a title for the sharing service. Nothing is
 * caught here, so a failure reaches whoever awaits the task.
 */
#include "presentation/purchases/printing/purchase_documents.h"

#include "core/errors.h"
#include "services/documents/document_sharing.h"
#include "services/documents/pdf_service.h"

QCoro::Task<> PrintedPurchaseDocuments::showInvoice(QList<PurchaseItemModel> lines,
                                                    std::optional<double> previousBalance, PurchaseModel purchase,
                                                    std::optional<PersonModel> supplier) {
  return m_pdf.generatePurchaseInvoice(std::move(lines), previousBalance, std::move(purchase), std::move(supplier));
}

QCoro::Task<> PrintedPurchaseDocuments::printReceipt(QList<PurchaseItemModel> lines,
                                                     std::optional<double> previousBalance, PurchaseModel purchase,
                                                     std::optional<PersonModel> supplier) {
  QByteArray pdf = co_await m_pdf.generateThermalPurchaseReceipt(std::move(lines), previousBalance, std::move(purchase),
                                                                 std::move(supplier));
  // The printer is reached through this object after the await, so the object has to outlive the
  // PDF's generation.
  co_await m_printer.preview(std::move(pdf));
}

QCoro::Task<> PrintedPurchaseDocuments::shareInvoice(QList<PurchaseItemModel> lines,
                                                     std::optional<double> previousBalance, PurchaseModel purchase,
                                                     std::optional<PersonModel> supplier) {
  // Thrown inside a coroutine, so the caller meets it when awaiting the task, not at the call
  // itself.
  if (!m_sharing) throw AppError(QStringLiteral("المشاركة غير متاحة"));
  // This copy lives in the coroutine's frame and turns null if the sharing service is destroyed
  // while the PDF is being made; the invoice is then not shared and no error is raised.
  QPointer<FileSharing> sharing = m_sharing;
  auto [pdf, title] =
      co_await m_pdf.savePurchaseInvoice(std::move(lines), previousBalance, std::move(purchase), std::move(supplier));
  if (sharing) co_await shareDocument(sharing, std::move(pdf), std::move(title));
}

QCoro::Task<> PrintedPurchaseDocuments::printVoucher(QString supplierName, std::optional<double> remaining,
                                                     VaultTransactionModel row) {
  // GCC 12: the input named before the await.
  VoucherInput voucher{.row = std::move(row), .partyName = std::move(supplierName), .remainingBalance = remaining};
  QByteArray pdf = co_await m_pdf.generateThermalVoucherReceipt(std::move(voucher));
  co_await m_printer.preview(std::move(pdf));
}

QCoro::Task<> PrintedPurchaseDocuments::showStatement(PersonModel supplier, std::optional<Period> period,
                                                      AccountStatement statement) {
  return m_pdf.generateAccountStatement(
      StatementReportInput::of(std::move(supplier), true, period, std::move(statement)));
}

QCoro::Task<> PrintedPurchaseDocuments::showSelectedInvoices(PersonModel supplier, QList<InvoiceWithLines> invoices) {
  SupplierInvoicesInput input{std::move(supplier), {}};
  // The binding is a non-const reference so that the moves empty the list this function owns; a
  // const one would silently copy every invoice and its lines. The order given is the order
  // reported.
  for (auto& [purchase, lines] : invoices) input.invoices.append({std::move(purchase), std::move(lines)});
  return m_pdf.generateSupplierDetailedInvoicesReport(std::move(input));
}
