#pragma once

#include <QCoroTask>
#include <QList>

#include "app_export.h"
#include "data/models/stock/stock_transfer_model.h"
#include "services/documents/reports/stock_reports.h"

class PdfService;

// Where the inventory screens hand their stock documents: the stock count, a product's ledger and the transfers.
class APP_EXPORT StockDocuments {
 public:
  virtual ~StockDocuments() = default;
  virtual QCoro::Task<> showStockCount(StockCountInput input) = 0;
  virtual QCoro::Task<> showMovements(MovementsReportInput input) = 0;
  virtual QCoro::Task<> showTransfers(QList<StockTransferModel> transfers) = 0;
};

// The documents laid out by the document service and opened in its preview.
class APP_EXPORT PreviewedStockDocuments : public StockDocuments {
 public:
  explicit PreviewedStockDocuments(PdfService& pdf) : m_pdf(pdf) {}

  QCoro::Task<> showStockCount(StockCountInput input) override;
  QCoro::Task<> showMovements(MovementsReportInput input) override;
  QCoro::Task<> showTransfers(QList<StockTransferModel> transfers) override;

 private:
  PdfService& m_pdf;
};
