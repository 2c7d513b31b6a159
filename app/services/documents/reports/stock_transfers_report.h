#pragma once

#include <QList>

#include "app_export.h"
#include "data/models/stock/stock_transfer_model.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"

// The log of stock transfers ("Stock_Transfers_Report_" and the time): one row per transfer, its products and
// quantities one per line inside the row, line n of one cell beside line n of the other.
class APP_EXPORT StockTransfersReport {
 public:
  static Document layOut(const DocumentResources& resources, const QList<StockTransferModel>& transfers);
};
