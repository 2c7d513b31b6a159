#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/analytics_reports.h"

// A period's sales and profit by supplier ("Supplier_Sales_Profits_" and the time): the totals of the groups it
// lists, then each group's bar with its sales, profit and margin, and its products' table. Products without a
// supplier form a group of their own, in amber.
class APP_EXPORT SupplierProfitReport {
 public:
  static Document layOut(const DocumentResources& resources, const SupplierProfitInput& input);
  // Profit over sales in percent with one decimal; 0.0 when nothing was sold.
  static QString margin(double profit, double sales);
  // A whole quantity without decimals, any other with two, then the unit: "12 قطعة", "2.50 كجم".
  static QString quantity(double value, const std::optional<QString>& unit);
};
