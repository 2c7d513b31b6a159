#pragma once

#include "app_export.h"
#include "services/documents/analytics_reports.h"
#include "services/documents/document_resources.h"
#include "services/documents/layout/document.h"

// The figures of one business day, summed over its records as handed over.
struct APP_EXPORT DailyFigures {
  double totalSales = 0;
  double cashSales = 0;
  double creditSales = 0;  // a partial sale counts in neither the cash nor the credit figure
  double totalPurchases = 0;
  double totalExpenses = 0;
  // The signed sum of the day's live rows that moved cash (VaultLedger::isCash); without any such row, what the
  // invoices paid less the expenses.
  double netCashFlow = 0;
  double earnedDiscounts = 0;
  double allowedDiscounts = 0;

  static DailyFigures of(const DailySummaryInput& input);
};

// One business day's journal ("Daily_Summary_" and the day): its financial summary, then its sales, purchases,
// expenses and vault rows, each a table or the text that says there were none.
class APP_EXPORT DailySummaryReport {
 public:
  static Document layOut(const DocumentResources& resources, const DailySummaryInput& input);
  // A discount row is earned (money the store kept) when its title says so or its amount is negative.
  static bool isEarnedDiscount(const VaultTransactionModel& row);
  // How the vault table labels a row, and whether its amount came in.
  static std::pair<QString, bool> vaultLabel(const VaultTransactionModel& row);
};
