#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/finance_reports.h"

// The expenses list ("Expenses_Report_" and the time): their total, then one row per expense.
class APP_EXPORT ExpensesReport {
 public:
  static Document layOut(const DocumentResources& resources, const ExpensesReportInput& input);
};
