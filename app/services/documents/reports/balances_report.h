#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/finance_reports.h"

// The balances of the customers or the suppliers ("Balances_Report_" and the time): their sum with its signs, then
// one row per person.
class APP_EXPORT BalancesReport {
 public:
  static Document layOut(const DocumentResources& resources, const BalancesReportInput& input);
};
