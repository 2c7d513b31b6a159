#pragma once

#include <QCoroTask>
#include <QString>

#include "presentation/dashboard/analytics_figures.h"
#include "presentation/dashboard/daily_journal.h"
#include "presentation/dashboard/supplier_sales_analysis.h"

// The documents the owner's figures are handed to: the document service lays them out and opens their preview. The
// controllers take this interface, so a test records what they hand over.
class ReportDocuments {
 public:
  virtual ~ReportDocuments() = default;
  virtual QCoro::Task<> showAnalyticsReport(QString periodLabel, AnalyticsFigures figures) = 0;
  // The groups listed (those matching the search) with the totals of all groups.
  virtual QCoro::Task<> showSupplierSalesProfitReport(QString periodLabel, QList<SupplierSalesReportGroup> groups,
                                                      double totalProfit, double totalQuantity, double totalSales) = 0;
  virtual QCoro::Task<> showDailySummaryReport(DailyJournalDay day) = 0;
};
