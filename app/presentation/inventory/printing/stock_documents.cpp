/*
 * Passes each stock document on to the PDF service and returns the service's own task, so whoever
 * awaits it also receives the service's failures.
 */
#include "presentation/inventory/printing/stock_documents.h"

#include "services/documents/pdf_service.h"

QCoro::Task<> PreviewedStockDocuments::showStockCount(StockCountInput input) {
  return m_pdf.generateInventoryReport(std::move(input));
}

QCoro::Task<> PreviewedStockDocuments::showMovements(MovementsReportInput input) {
  return m_pdf.generateItemMovementsReport(std::move(input));
}

QCoro::Task<> PreviewedStockDocuments::showTransfers(QList<StockTransferModel> transfers) {
  return m_pdf.generateStockTransfersReport(std::move(transfers));
}
