#pragma once

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"
#include "services/documents/reports/stock_reports.h"

// A product's stock ledger ("Item_Movements_" and its name): one row per movement in the order given, with its
// date, kind, signed quantity, price and the balance after it.
class APP_EXPORT ItemMovementsReport {
 public:
  static Document layOut(const DocumentResources& resources, const MovementsReportInput& input);
  // The printed kind of a movement type. A transfer is named as such rather than as an unknown kind.
  static QString movementKind(const QString& type);
  // "+5.0", "0.0", "-2.0": one decimal, and a plus before stock that came in.
  static QString signedQuantity(double quantity);
};
