/*
 * Lays out the vault's rows as a summary box over a four-column table. One pass over the rows both
 * adds up income and expense and builds the table cells, so a row left out of the sums is still
 * listed. The balance comes from the input and is not derived from these rows.
 */
#include "services/documents/reports/vault_report.h"

#include <cmath>

#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"
#include "services/rules/vault_ledger.h"

Document VaultReport::layOut(const DocumentResources& resources, const VaultReportInput& input) {
  const ReportBlocks blocks(resources);
  double income = 0;
  double expense = 0;
  QList<QStringList> rows;
  rows.reserve(input.rows.size());
  for (const VaultTransactionModel& row : input.rows) {
    // The sign chooses which sum grows, and the size is what gets added: an amount of -50 raises
    // the expense by 50, so both sums stay at zero or above.
    if (!row.isDeleted && VaultLedger::isCash(row.type)) (row.amount >= 0 ? income : expense) += std::abs(row.amount);
    // The kind follows the sign alone, so zero reads as income, and rows that moved no cash are
    // labelled too.
    QString kind = row.amount >= 0 ? QStringLiteral("دخل") : QStringLiteral("مصروف");
    if (row.isDeleted) kind += QStringLiteral(" (مؤرشف)");
    // The amount prints without its sign; the kind beside it tells the direction.
    rows << QStringList{SmartFormatter::formatDate(row.date), fixArabic(row.title), fixArabic(kind),
                        SmartFormatter::format(std::abs(row.amount))};
  }
  // The count takes in each listed row, including archived ones and those that moved no cash.
  DocumentSection section = blocks.pages({.title = QStringLiteral("تقرير  العمليات المالية"),
                                          .subtitle = ReportBlocks::periodSubtitle(input.start, input.end),
                                          .partyLabel = QStringLiteral("إجمالي العمليات"),
                                          .partyName = QString::number(input.rows.size())});
  section.body = {
      blocks.summaryBox({{QStringLiteral("إجمالي الدخل"), income},
                         {QStringLiteral("إجمالي المصروفات"), expense},
                         {QStringLiteral("الرصيد الحالي"), input.balance, true}},
                        16),
      blocks.table(
          {TableColumn::fixed(80), TableColumn::flex(3), TableColumn::flex(1), TableColumn::flex(1)},
          {QStringLiteral("التاريخ"), QStringLiteral("البيان"), QStringLiteral("النوع"), QStringLiteral("المبلغ")},
          rows, {.headerSize = 9, .bodySize = 9}),
  };
  return Document{QStringLiteral("Vault_Report_") + ReportBlocks::stamp(), {section}};
}
