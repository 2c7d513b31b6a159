/*
 * Builds the balances document in one pass: the loop over the persons collects the table rows and
 * adds up the balances at the same time, and the section then gets the summary box followed by the
 * table. A flag in the input picks the supplier or customer title; everything else is laid out
 * alike for both.
 */
#include "services/documents/reports/balances_report.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"

Document BalancesReport::layOut(const DocumentResources& resources, const BalancesReportInput& input) {
  const ReportBlocks blocks(resources);
  double total = 0;
  QList<QStringList> rows;
  rows.reserve(input.persons.size());
  for (const PersonModel& person : input.persons) {
    // The sum is signed, so balances of 100 and -30 give 70, not 130.
    total += person.balance;
    rows << QStringList{blocks.money(person.balance), person.phone, fixArabic(person.name)};
  }
  DocumentSection section = blocks.pages(
      {.title = input.suppliers ? QStringLiteral("تقرير أرصدة الموردين") : QStringLiteral("تقرير أرصدة العملاء"),
       .partyLabel = QStringLiteral("إجمالي العدد"),
       .partyName = QString::number(input.persons.size()),
       .dateLabel = QStringLiteral("تاريخ الطباعة"),
       .dateValue = SmartFormatter::formatDateTime(DateTime::fromQDateTime(Clock::now()))},
      30);
  section.body = {
      blocks.summaryBox({{QStringLiteral("إجمالي الأرصدة"), total, true}}, 20),
      blocks.table(QList<TableColumn>(3, TableColumn::widest()),
                   {QStringLiteral("الرصيد"), QStringLiteral("الهاتف"), QStringLiteral("الاسم")}, rows,
                   {.bodySize = 12}),
  };
  return Document{QStringLiteral("Balances_Report_") + ReportBlocks::stamp(), {section}};
}
