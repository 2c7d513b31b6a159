/*
 * Repacks report figures into the input structs of the PDF service and returns the task that
 * service gives back. The methods are plain functions, not coroutines: each builds its whole input
 * first, and the caller waits on the service's own task. Nothing is sorted or filtered here, so
 * lists reach the document in the order they were ranked.
 */
#include "presentation/dashboard/analytics/report_documents.h"

#include "services/documents/pdf_service.h"

namespace {
// Keeps the order and any repeated names, which a map would lose.
QList<std::pair<QString, double>> pairsOf(const RankedAmounts& amounts) {
  QList<std::pair<QString, double>> pairs;
  pairs.reserve(amounts.size());
  for (const NamedAmount& amount : amounts) pairs.append({amount.name, amount.value});
  return pairs;
}
}  // namespace

QCoro::Task<> PrintedReportDocuments::showAnalyticsReport(std::optional<QString> periodLabel,
                                                          AnalyticsFigures figures) {
  // netProfit() is worked out at this point, so sales and expenses must both have been counted: a
  // sales profit of 500 with expenses of 120 hands over 380.
  return m_pdf.generateAnalyticsReport(AnalyticsReportInput{
      .periodLabel = std::move(periodLabel),
      .cashSales = figures.cashSales,
      .creditSales = figures.creditSales,
      .totalSales = figures.totalSales,
      .totalExpenses = figures.totalExpenses,
      .netProfit = figures.netProfit(),
      .salesCount = figures.salesCount,
      .cashPurchases = figures.cashPurchases,
      .creditPurchases = figures.creditPurchases,
      .totalPurchases = figures.totalPurchases,
      .purchasesCount = figures.purchasesCount,
      .inventoryCostValue = figures.inventoryCostValue,
      .inventorySaleValue = figures.inventorySaleValue,
      .expensesByCategory = pairsOf(figures.expensesByCategory),
      .totalDeposits = figures.totalDeposits,
      .totalWithdrawals = figures.totalWithdrawals,
      .topSellingProducts = pairsOf(figures.topSellingProducts),
      .topProfitableProducts = pairsOf(figures.topProfitableProducts),
      .topCustomers = figures.topCustomers,
      .suppliersWithDebt = figures.suppliersWithDebt,
      .lowStockProducts = figures.lowStockProducts,
      .nearExpiryProducts = figures.nearExpiryProducts,
      .lowStockThreshold = figures.lowStockThreshold,
  });
}

QCoro::Task<> PrintedReportDocuments::showSupplierSalesProfitReport(QString periodLabel,
                                                                    QList<SupplierSalesReportGroup> groups) {
  // Filled by position, so the label and the groups must stay in the order SupplierProfitInput
  // declares them.
  return m_pdf.generateSupplierSalesProfitReport(SupplierProfitInput{std::move(periodLabel), std::move(groups)});
}

QCoro::Task<> PrintedReportDocuments::showDailySummaryReport(DailyJournalDay day) {
  // The journal holds a calendar day, while the input wants a moment: startOfDay() gives the first
  // one in local time, which is not 00:00 where a clock change skips midnight.
  return m_pdf.generateDailySummaryReport(DailySummaryInput{
      .day = DateTime::fromQDateTime(day.day.startOfDay()),
      .totalSales = day.totalSales,
      .cashSales = day.cashSales,
      .creditSales = day.creditSales,
      .totalPurchases = day.totalPurchases,
      .totalExpenses = day.totalExpenses,
      .netCash = day.netCash,
      .sales = day.sales,
      .returns = day.returns,
      .purchases = day.purchases,
      .expenses = day.expenses,
      .vaultRows = day.rows,
      .customerNames = day.customerNames,
      .supplierNames = day.supplierNames,
  });
}
