/*
 * Passes purchase data on to the PDF service. Three of the four methods are not coroutines: they
 * hand back the service's own task, so the caller awaits the PDF work directly. The thermal
 * receipt alone is awaited here, because its bytes still have to go to the printer's preview.
 */
#include "presentation/purchases/purchase_documents.h"

#include "services/documents/pdf_service.h"

QCoro::Task<> PrintedPurchaseDocuments::showInvoice(QList<PurchaseItemModel> lines,
                                                    std::optional<double> previousBalance, PurchaseModel purchase,
                                                    std::optional<PersonModel> supplier) {
  return m_pdf.generatePurchaseInvoice(std::move(lines), previousBalance, std::move(purchase), std::move(supplier));
}

QCoro::Task<> PrintedPurchaseDocuments::printReceipt(QList<PurchaseItemModel> lines,
                                                     std::optional<double> previousBalance, PurchaseModel purchase,
                                                     std::optional<PersonModel> supplier) {
  // Preview starts only after the whole receipt has been generated; an exception from the
  // generation leaves here before the printer is reached.
  QByteArray pdf = co_await m_pdf.generateThermalPurchaseReceipt(std::move(lines), previousBalance, std::move(purchase),
                                                                 std::move(supplier));
  co_await m_printer.preview(std::move(pdf));
}

QCoro::Task<> PrintedPurchaseDocuments::showStatement(PersonModel supplier, std::optional<Period> period,
                                                      AccountStatement statement) {
  return m_pdf.generateAccountStatement(
      StatementReportInput::of(std::move(supplier), true, period, std::move(statement)));
}

QCoro::Task<> PrintedPurchaseDocuments::showSelectedInvoices(PersonModel supplier, QList<InvoiceWithLines> invoices) {
  SupplierInvoicesInput input{std::move(supplier), {}};
  // The list was taken by value, so moving out of its elements empties only this call's copy. The
  // report keeps the order of the selection.
  for (auto& [purchase, lines] : invoices) input.invoices.append({std::move(purchase), std::move(lines)});
  return m_pdf.generateSupplierDetailedInvoicesReport(std::move(input));
}
