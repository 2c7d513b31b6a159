#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/account_reports.h"

// A customer's or supplier's statement: the opening balance, the period's totals and the final balance, each dated
// line with the balance after it, and the returned invoices when there are any. Each statement puts first the
// amount column that raises its balance: for a customer what the customer owes ("عليه"), for a supplier what the
// store owes ("له").
class APP_EXPORT AccountStatementReport {
 public:
  static Document layOut(const DocumentResources& resources, const StatementReportInput& input);
};
