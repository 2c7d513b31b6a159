/*
 * Builds the expenses document in a single pass that collects a row and adds to the total for each
 * expense, then places the summary box above the table. The list is printed as it arrives, without
 * filtering or sorting, and the period label is only repeated as the subtitle, so the caller must
 * make sure that the two belong together.
 */
#include "services/documents/reports/expenses_report.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"

Document ExpensesReport::layOut(const DocumentResources& resources, const ExpensesReportInput& input) {
  const ReportBlocks blocks(resources);
  double total = 0;
  QList<QStringList> rows;
  rows.reserve(input.expenses.size());
  for (const ExpenseModel& expense : input.expenses) {
    // Summed from the same list that fills the rows, so the total agrees with what is listed; an
    // empty list gives 0.
    total += expense.amount;
    rows << QStringList{SmartFormatter::formatDate(expense.date), fixArabic(expense.title), fixArabic(expense.category),
                        SmartFormatter::format(expense.amount)};
  }
  DocumentSection section =
      blocks.pages({.title = QStringLiteral("تقرير المصروفات"),
                    .subtitle = input.periodLabel,
                    .partyLabel = QStringLiteral("إجمالي العدد"),
                    .partyName = QString::number(input.expenses.size()),
                    .dateLabel = QStringLiteral("تاريخ الطباعة"),
                    .dateValue = SmartFormatter::formatDateTime(DateTime::fromQDateTime(Clock::now()))});
  // The date column has a fixed width, while the other three carry flex factors of 3, 1.5 and 1,
  // the largest going to the description.
  section.body = {
      blocks.summaryBox({{QStringLiteral("إجمالي المصروفات"), total, true}}, 20),
      blocks.table(
          {TableColumn::fixed(100), TableColumn::flex(3), TableColumn::flex(1.5), TableColumn::flex(1)},
          {QStringLiteral("التاريخ"), QStringLiteral("البيان"), QStringLiteral("الفئة"), QStringLiteral("المبلغ")},
          rows, {.bodySize = 12}),
  };
  return Document{QStringLiteral("Expenses_Report_") + ReportBlocks::stamp(), {section}};
}
