#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/analytics_reports.h"

// The reports centre's figures of a period ("analytics_report_" and the time): sales and profit, purchases, stock
// value, expenses by category, the vault's movement, the best-selling and most profitable products, customers,
// suppliers and stock alerts, each section with its table or its empty text.
class APP_EXPORT AnalyticsReport {
 public:
  // The ranked lists print at most this many, as their titles say.
  static constexpr int kTopCount = 10;
  static constexpr int kAlertCount = 50;

  static Document layOut(const DocumentResources& resources, const AnalyticsReportInput& input);
  // A share of a total with one decimal and "%": 0.0% of a total that is not above 0.
  static QString share(double part, double total);
};
