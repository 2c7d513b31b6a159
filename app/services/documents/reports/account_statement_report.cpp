/*
 * Lays out one person's account statement as a single section: page frame, summary box, table of
 * dated lines and, when there are returns, a second table for them. One pass over the statement's
 * lines collects the two totals, the running balance and the finished cell texts, which
 * ReportBlocks then turns into blocks. Opening and final balances are taken from the statement as
 * given, while the totals and the balance after each line are worked out here. Customers and
 * suppliers share the arithmetic and differ in wording and document title.
 */
#include "services/documents/reports/account_statement_report.h"

#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/text_block.h"

namespace {
const QString kOwes = QStringLiteral("عليه");
const QString kOwed = QStringLiteral("له");
const QColor kReturnsRed(0xB7, 0x1C, 0x1C);
const QColor kReturnsFill(0xFF, 0xEB, 0xEE);

// Zero or less prints as a dash, so a side that a line leaves unmoved stands out from a real
// amount. The totals are unaffected, as layOut adds the raw values.
QString amountOrDash(double amount) {
  return amount > 0 ? SmartFormatter::format(amount) : QStringLiteral("-");
}

BlockPtr returnsLabel(const DocumentResources& resources) {
  const BoxStyle style{.fill = kReturnsFill,
                       .borderWidth = 1,
                       .borderColor = QColor(0xEF, 0x9A, 0x9A),
                       .radius = 6,
                       .padding = QMarginsF(10, 4, 10, 4)};
  const BlockPtr label = std::make_shared<BoxBlock>(
      std::make_shared<TextBlock>(fixArabic(QStringLiteral("سجل المرتجعات والإشعارات الدائنة")),
                                  TextStyle{resources.bold, 9, kReturnsRed}),
      style);
  return std::make_shared<RowBlock>(QList<RowItem>{{label}});
}
}  // namespace

Document AccountStatementReport::layOut(const DocumentResources& resources, const StatementReportInput& input) {
  const ReportBlocks blocks(resources);
  const AccountStatement& statement = input.statement;
  const PersonModel& person = input.person;
  // In the statement's lines credit raises the balance and debit lowers it, for either kind of person.
  double raised = 0;
  double lowered = 0;
  QList<QStringList> lines;
  lines.reserve(statement.items.size());
  // Starts at the opening balance, not at zero: with an opening of 100 and changes of +50 and -30,
  // the rows show 150 and 120. The figures depend on the order of the items, which is kept as
  // given.
  double running = statement.opening;
  for (const StatementItemModel& item : statement.items) {
    raised += item.credit;
    lowered += item.debit;
    running += item.change();
    // The cells must stay in the order of the widths and headings passed to the table below: date,
    // description, raising amount, lowering amount, balance.
    lines << QStringList{SmartFormatter::formatDate(item.date), fixArabic(item.description), amountOrDash(item.credit),
                         amountOrDash(item.debit), fixArabic(SmartFormatter::format(running))};
  }
  // The kind of person swaps the words, not the cells. item.credit fills the first amount column
  // for both, headed "عليه (مدين)" for a customer and "له (دائن)" for a supplier, so a customer's
  // heading says debit above values read from credit.
  const QString raisedLabel = input.isSupplier ? kOwed : kOwes;
  const QString loweredLabel = input.isSupplier ? kOwes : kOwed;

  DocumentSection section = blocks.pages(
      {.title = input.isSupplier ? QStringLiteral("كشف حساب مورد") : QStringLiteral("كشف حساب عميل"),
       .subtitle = ReportBlocks::periodSubtitle(input.start, input.end).value_or(QStringLiteral("كشف حساب شامل")),
       .partyLabel = input.isSupplier ? QStringLiteral("المورد") : QStringLiteral("العميل"),
       .partyName = person.name,
       .partyPhone = person.phone});
  // This assignment replaces the whole body, so the returns can only be appended after it. The
  // final balance comes from statement.final rather than from running; the box and the last row
  // agree only when the statement's own figures do.
  section.body = {
      blocks.summaryBox({{QStringLiteral("رصيد سابق"), statement.opening},
                         {QStringLiteral("إجمالي ") + raisedLabel, raised},
                         {QStringLiteral("إجمالي ") + loweredLabel, lowered},
                         {QStringLiteral("رصيد نهائي"), statement.final, true}},
                        16),
      blocks.table({TableColumn::fixed(75), TableColumn::flex(3), TableColumn::flex(1.2), TableColumn::flex(1.2),
                    TableColumn::flex(1.2)},
                   {QStringLiteral("التاريخ"), QStringLiteral("البيان"),
                    raisedLabel + (input.isSupplier ? QStringLiteral(" (دائن)") : QStringLiteral(" (مدين)")),
                    loweredLabel + (input.isSupplier ? QStringLiteral(" (مدين)") : QStringLiteral(" (دائن)")),
                    QStringLiteral("الرصيد")},
                   lines, {.bodySize = 9, .padding = QMarginsF(6, 6, 6, 6)}),
  };
  // Label, gaps and table are added together, so a statement without returns ends after the main
  // table. Returns are listed for information: their values enter neither the totals nor the
  // running balance, which are built from statement.items alone.
  if (!statement.returns.isEmpty()) {
    QList<QStringList> returns;
    for (const StatementReturnModel& row : statement.returns) {
      returns << QStringList{SmartFormatter::formatDate(row.date), fixArabic(row.invoiceNumber), fixArabic(row.label),
                             fixArabic(SmartFormatter::format(row.value)), fixArabic(row.settlementMethod)};
    }
    section.body << GapBlock::vertical(16) << returnsLabel(resources) << GapBlock::vertical(8)
                 << blocks.table(
                        {TableColumn::fixed(75), TableColumn::flex(1.2), TableColumn::flex(2.5), TableColumn::flex(1.2),
                         TableColumn::flex(1.5)},
                        {QStringLiteral("التاريخ"), QStringLiteral("رقم الفاتورة"), QStringLiteral("البيان"),
                         QStringLiteral("قيمة المرتجع"), QStringLiteral("طريقة التسوية")},
                        returns,
                        {.headerSize = 9, .bodySize = 8.5, .headerColor = kReturnsRed, .headerFill = kReturnsFill});
  }
  const QString title = input.isSupplier
                            ? QStringLiteral("Supplier_Statement_") + ReportBlocks::titleName(person.name)
                            : QStringLiteral("Customer_Statement_") + ReportBlocks::titleName(fixArabic(person.name));
  return Document{title, {section}};
}
