#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/account_reports.h"

// The invoices picked on a customer's or a supplier's account, one framed block each: its number and date, its
// lines, its stored total and what is left unpaid. A block that does not fit continues on the next page in a frame
// of its own, its lines' header row repeated.
class APP_EXPORT DetailedInvoicesReport {
 public:
  static Document layOutSales(const DocumentResources& resources, const CustomerInvoicesInput& input);
  static Document layOutPurchases(const DocumentResources& resources, const SupplierInvoicesInput& input);
};
