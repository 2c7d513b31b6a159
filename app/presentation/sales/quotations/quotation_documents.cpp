/*
 * Lays out a quotation through the PDF service, where the A4 path ends in that service's own call,
 * while the receipt path waits for the finished PDF bytes and then passes them to the printer
 * service as an image.
 */
#include "presentation/sales/quotations/quotation_documents.h"

#include "services/documents/pdf_service.h"
#include "services/printing/bluetooth_printer_service.h"

QCoro::Task<> PrintedQuotationDocuments::showQuotation(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                       SaleModel quotation) {
  co_await m_pdf.generateQuotationPdf(std::move(customer), std::move(lines), std::move(quotation));
}

QCoro::Task<> PrintedQuotationDocuments::printReceipt(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                      SaleModel quotation) {
  const QByteArray pdf =
      co_await m_pdf.generateThermalQuotationReceipt(std::move(customer), std::move(lines), std::move(quotation));
  co_await m_printer.printPdfAsImage(pdf);
}
