#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "presentation/dashboard/analytics/analytics_figures.h"
#include "presentation/dashboard/analytics/supplier_sales_analysis.h"
#include "presentation/dashboard/journal/daily_journal.h"

class PdfService;

// The documents the owner's figures are handed to: the document service lays them out and opens their preview. The
// controllers take this interface, so a test records what they hand over.
class APP_EXPORT ReportDocuments {
 public:
  virtual ~ReportDocuments() = default;
  // `periodLabel` is none for the whole history.
  virtual QCoro::Task<> showAnalyticsReport(std::optional<QString> periodLabel, AnalyticsFigures figures) = 0;
  // The groups listed (those matching the search); the document totals what it lists.
  virtual QCoro::Task<> showSupplierSalesProfitReport(QString periodLabel, QList<SupplierSalesReportGroup> groups) = 0;
  virtual QCoro::Task<> showDailySummaryReport(DailyJournalDay day) = 0;
};

// The reports laid out by the document service and opened in its preview; one for the whole process.
class APP_EXPORT PrintedReportDocuments : public QObject, public ReportDocuments {
  Q_OBJECT

 public:
  explicit PrintedReportDocuments(PdfService& pdf, QObject* parent = nullptr) : QObject(parent), m_pdf(pdf) {}

  QCoro::Task<> showAnalyticsReport(std::optional<QString> periodLabel, AnalyticsFigures figures) override;
  QCoro::Task<> showSupplierSalesProfitReport(QString periodLabel, QList<SupplierSalesReportGroup> groups) override;
  QCoro::Task<> showDailySummaryReport(DailyJournalDay day) override;

 private:
  PdfService& m_pdf;
};
