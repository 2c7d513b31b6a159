#pragma once

#include "core/errors.h"
#include "presentation/inventory/printing/stock_documents.h"

// The stock documents a print hands over, in place of the document service; `failure` makes the next hand-off fail.
struct RecordedStockDocuments : StockDocuments {
  QList<StockCountInput> counts;
  QList<MovementsReportInput> ledgers;
  QList<QList<StockTransferModel>> transfers;
  QString failure;

  QCoro::Task<> showStockCount(StockCountInput input) override {
    if (!failure.isEmpty()) throw AppError(failure);
    counts << input;
    co_return;
  }
  QCoro::Task<> showMovements(MovementsReportInput input) override {
    if (!failure.isEmpty()) throw AppError(failure);
    ledgers << input;
    co_return;
  }
  QCoro::Task<> showTransfers(QList<StockTransferModel> list) override {
    if (!failure.isEmpty()) throw AppError(failure);
    transfers << list;
    co_return;
  }
};
