/*
 * Passes a sale on to the PDF service, which shows the A4 invoice itself, while the receipt comes
 * back as PDF bytes that go on to the receipt printer.
 */
#include "presentation/sales/printing/sale_documents.h"

#include "services/documents/pdf_service.h"
#include "services/printing/bluetooth_printer_service.h"

QCoro::Task<> PrintedSaleDocuments::showInvoice(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                SaleModel sale, std::optional<double> previousBalance) {
  co_await m_pdf.generateSaleInvoice(std::move(customer), std::move(lines), std::move(sale), previousBalance);
}

// The arguments are taken by value because the coroutine may outlive the caller's variables.
// Printing starts once the whole PDF is ready.
QCoro::Task<> PrintedSaleDocuments::printReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                 std::optional<double> previousBalance, SaleModel sale) {
  const QByteArray pdf = co_await m_pdf.generateThermalSaleReceipt(std::move(customer), std::move(lines),
                                                                   previousBalance, std::move(sale));
  co_await m_printer.printPdfAsImage(pdf);
}
