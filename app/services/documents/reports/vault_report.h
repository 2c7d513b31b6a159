#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/finance_reports.h"

// The vault's rows ("Vault_Report_" and the time): the period's income and expense and the balance now, then one
// row per listed vault row. Archived rows are marked as such and count in no sum; rows that moved no cash
// (discounts, debt adjustments) are listed but count in neither the income nor the expense.
class APP_EXPORT VaultReport {
 public:
  static Document layOut(const DocumentResources& resources, const VaultReportInput& input);
};
