#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"

// One invoice of a sales or purchases register, every value already formatted by the screen; an empty value
// prints "---".
struct HistoryReportRow {
  QString serial;
  QString createdBy;
  QString person;
  QString paid;
  QString remaining;
  QString total;
  QString date;
};

// A sales or purchases register as its screen lists it: the title ("سجل المبيعات" or "سجل المشتريات"), the screen's
// description of its period and filters, the person column's label ("العميل" or "المورد") and the register's
// totals as the screen counted them.
struct HistoryReportInput {
  QString title;
  QString subtitle;
  QString personLabel;
  QList<HistoryReportRow> rows;
  int count = 0;
  double totalAmount = 0;
  double totalPaid = 0;
  double totalRemaining = 0;
};

// The register of sale or purchase invoices: one row per invoice, then a table of the four totals.
class APP_EXPORT HistoryReport {
 public:
  static Document layOut(const DocumentResources& resources, const HistoryReportInput& input);
};
