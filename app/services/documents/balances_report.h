#pragma once

#include "app_export.h"
#include "services/documents/document_resources.h"
#include "services/documents/finance_reports.h"
#include "services/documents/layout/document.h"

// The balances of the customers or the suppliers ("Balances_Report_" and the time): their sum with its signs, then
// one row per person.
class APP_EXPORT BalancesReport {
 public:
  static Document layOut(const DocumentResources& resources, const BalancesReportInput& input);
};
