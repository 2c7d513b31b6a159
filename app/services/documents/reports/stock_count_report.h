#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/stock_reports.h"

// The stock count ("Inventory_Report"): the stock's purchase and sale values and expected profit, then one row per
// product with the columns the print options chose and, with several warehouses, where its stock lies.
class APP_EXPORT StockCountReport {
 public:
  static Document layOut(const DocumentResources& resources, const StockCountInput& input);
  // What each warehouse holds of the product, as the inventory's one rule split it: the warehouses that hold any,
  // "name: quantity" joined by " | ", normalised; "---" when none does.
  static QString breakdown(const QList<std::pair<QString, double>>& split);
};
