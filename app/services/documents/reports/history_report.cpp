/*
 * Lays out a history list whose row texts arrive ready as strings and whose totals arrive as
 * numbers. Nothing is added up here, so the count and sums in the input must already describe the
 * same rows. The totals become a small table of their own, which is built first but placed below
 * the main one.
 */
#include "services/documents/reports/history_report.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"

Document HistoryReport::layOut(const DocumentResources& resources, const HistoryReportInput& input) {
  const ReportBlocks blocks(resources);
  QList<QStringList> rows;
  rows.reserve(input.rows.size());
  for (const HistoryReportRow& row : input.rows) {
    // The cells follow the seven headers given further down, with the remaining amount ahead of
    // the paid one; a change of order must be made in both places.
    rows << QStringList{fixArabic(row.date),   fixArabic(row.total),     fixArabic(row.remaining), fixArabic(row.paid),
                        fixArabic(row.person), fixArabic(row.createdBy), fixArabic(row.serial)};
  }
  // Its single row puts paid before remaining, the reverse of the main table's order.
  const BlockPtr totals =
      blocks.table(QList<TableColumn>(4, TableColumn::widest()),
                   {QStringLiteral("عدد العمليات"), QStringLiteral("إجمالي المبالغ"), QStringLiteral("إجمالي المدفوع"),
                    QStringLiteral("إجمالي المتبقي")},
                   {{QString::number(input.count), SmartFormatter::format(input.totalAmount),
                     SmartFormatter::format(input.totalPaid), SmartFormatter::format(input.totalRemaining)}},
                   {.headerSize = 11, .bodySize = 11, .boldBody = true});
  DocumentSection section =
      blocks.pages({.title = input.title,
                    .subtitle = input.subtitle,
                    .partyLabel = QStringLiteral("عدد العمليات"),
                    .partyName = QString::number(input.count),
                    .dateLabel = QStringLiteral("تاريخ الطباعة"),
                    .dateValue = SmartFormatter::formatDate(DateTime::fromQDateTime(Clock::now()))});
  // The person column takes its header from the input, so the same layout serves lists of
  // different kinds of people.
  section.body = {
      GapBlock::vertical(10),
      blocks.table(
          QList<TableColumn>(7, TableColumn::widest()),
          {QStringLiteral("التاريخ"), QStringLiteral("الإجمالي"), QStringLiteral("المتبقي"), QStringLiteral("المدفوع"),
           input.personLabel, QStringLiteral("تمت بواسطة"), QStringLiteral("رقم الفاتورة")},
          rows),
      GapBlock::vertical(20),
      // A row places its first child at the reading start, the right edge.
      std::make_shared<RowBlock>(QList<RowItem>{{std::make_shared<BoxBlock>(totals, BoxStyle{.width = 500})}}),
  };
  // The document is named by the title alone, with no time added, so two reports with the same
  // title share a name.
  return Document{input.title, {section}};
}
