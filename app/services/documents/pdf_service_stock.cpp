#include "core/errors.h"
#include "services/documents/pdf_service.h"

namespace {

// The stock documents are laid out by the reports' own work; until then their entry points say so.
const QString kNotLaidOut = QStringLiteral("تقارير المخزون غير متاحة بعد");

}  // namespace

QCoro::Task<void> PdfService::generateInventoryReport(StockCountInput) {
  throw AppError(kNotLaidOut);
  co_return;
}

QCoro::Task<void> PdfService::generateItemMovementsReport(MovementsReportInput) {
  throw AppError(kNotLaidOut);
  co_return;
}

QCoro::Task<void> PdfService::generateStockTransfersReport(QList<StockTransferModel>) {
  throw AppError(kNotLaidOut);
  co_return;
}
