#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/analytics_reports.h"

// The discounts of one business day's book entries, which the journal's figures leave out.
struct APP_EXPORT DailyDiscounts {
  double earned = 0;
  double allowed = 0;

  static DailyDiscounts of(const QList<VaultTransactionModel>& rows);
};

// One business day's journal ("Daily_Summary_" and the day): its financial summary with the journal's figures, then
// its sales, the returns made that day (when there were any), purchases, expenses and vault rows, each a table or
// the text that says there were none.
class APP_EXPORT DailySummaryReport {
 public:
  static Document layOut(const DocumentResources& resources, const DailySummaryInput& input);
  // A discount row is earned (money the store kept) when its title says so or its amount is negative.
  static bool isEarnedDiscount(const VaultTransactionModel& row);
  // How the vault table labels a row, and whether its amount came in.
  static std::pair<QString, bool> vaultLabel(const VaultTransactionModel& row);
};
