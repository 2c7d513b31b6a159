/*
 * Prints chosen invoices of one person, with sales and purchases sharing a single layout. Each
 * public method first converts its own models into the neutral InvoiceBlock, then passes them on
 * with an InvoiceWords holding the wording that differs between the two sides. The shared layOut
 * builds the page header from the person and adds one framed block per invoice, in the order the
 * input gives them.
 */
#include "services/documents/reports/detailed_invoices_report.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/text_block.h"
#include "services/rules/supplier_statement.h"

namespace {
// One invoice as its block prints it, sale or purchase alike.
struct InvoiceBlock {
  QString number;
  DateTime date;
  QList<QStringList> lines;  // total, price, quantity, name
  // Copied from the stored invoice and not added up from the lines, so the two are independent
  // figures on the page.
  double total = 0;
  double amountPaid = 0;
};

// Everything that sets a sales report apart from a purchases report. Both callers fill it by
// position, so reordering the fields would silently swap texts such as the party and the total
// label.
struct InvoiceWords {
  QString title;
  QString party;
  QString totalLabel;
  QString remainingLabel;
  QString fileTitle;
  // The page margin: 30 for sales and 16 for purchases.
  qreal margin;
};

// A line as it stands after its returns: what is still sold, and what went back beside it.
QStringList line(const QString& name, double quantity, double returned, double price) {
  // The line's total covers only what was kept. With 10 sold, 3 returned and a price of 5, the
  // quantity cell shows 7 with the returned 3 in brackets, and the total is 35; without returns
  // the brackets are left out.
  const double kept = quantity - returned;
  QString shown = SmartFormatter::formatQuantity(kept);
  if (returned > 0) shown += QStringLiteral(" (مرتجع: ") + SmartFormatter::formatQuantity(returned) + u')';
  return {SmartFormatter::format(kept * price), SmartFormatter::format(price), fixArabic(shown), fixArabic(name)};
}

// Stacks three parts inside one rounded frame: a shaded band with the number and date, the table
// of lines, and the totals line.
BlockPtr invoiceBlock(const ReportBlocks& blocks, const InvoiceBlock& invoice, const InvoiceWords& words) {
  const DocumentResources& resources = blocks.resources();
  const BlockPtr band = std::make_shared<BoxBlock>(
      std::make_shared<RowBlock>(
          QList<RowItem>{{std::make_shared<TextBlock>(fixArabic(QStringLiteral("فاتورة رقم: ") + invoice.number),
                                                      TextStyle{resources.bold, 10})},
                         {std::make_shared<TextBlock>(
                             fixArabic(QStringLiteral("التاريخ: ") + SmartFormatter::formatDateTime(invoice.date)),
                             TextStyle{resources.regular, 9})}},
          RowOptions{.main = MainAlign::SpaceBetween}),
      BoxStyle{.fill = QColor(0xF5, 0xF5, 0xF5), .padding = QMarginsF(5, 5, 5, 5), .fillWidth = true});
  const BlockPtr table = blocks.table(
      QList<TableColumn>(4, TableColumn::widest()),
      {QStringLiteral("الإجمالي"), QStringLiteral("السعر"), QStringLiteral("الكمية"), QStringLiteral("اسم الصنف")},
      invoice.lines,
      {.headerSize = 9, .bodySize = 8, .headerFill = QColor(0xFA, 0xFA, 0xFA), .padding = QMarginsF(4, 4, 4, 4)});
  QList<RowItem> totals{{std::make_shared<TextBlock>(fixArabic(words.totalLabel + blocks.money(invoice.total)),
                                                     TextStyle{resources.bold, 9})}};
  // The unpaid part appears only when something is owed: a total of 200 with 150 paid adds a red
  // 50, while an invoice paid in full or beyond shows its total alone.
  if (invoice.amountPaid < invoice.total) {
    totals << RowItem{GapBlock::horizontal(15)}
           << RowItem{std::make_shared<TextBlock>(
                  fixArabic(words.remainingLabel + blocks.money(invoice.total - invoice.amountPaid)),
                  TextStyle{resources.regular, 9, QColor(0xF4, 0x43, 0x36)})};
  }
  const BlockPtr totalsLine =
      std::make_shared<BoxBlock>(std::make_shared<RowBlock>(totals, RowOptions{.main = MainAlign::End}),
                                 BoxStyle{.padding = QMarginsF(5, 5, 5, 5), .fillWidth = true});
  return std::make_shared<BoxBlock>(
      std::make_shared<ColumnBlock>(QList<BlockPtr>{band, table, totalsLine}),
      BoxStyle{.borderWidth = 0.5, .borderColor = QColor(0xE0, 0xE0, 0xE0), .radius = 5, .fillWidth = true});
}

Document layOut(const DocumentResources& resources, const PersonModel& person, const QList<InvoiceBlock>& invoices,
                const InvoiceWords& words) {
  const ReportBlocks blocks(resources);
  DocumentSection section =
      blocks.pages({.title = words.title,
                    .subtitle = QStringLiteral("عدد الفواتير المختارة: ") + QString::number(invoices.size()),
                    .partyLabel = words.party,
                    .partyName = person.name,
                    .partyPhone = person.phone,
                    .dateLabel = QStringLiteral("تاريخ الطباعة"),
                    .dateValue = SmartFormatter::formatDateTime(DateTime::fromQDateTime(Clock::now()))},
                   words.margin);
  // The space is put on both sides of every block, so two neighbouring invoices are separated by
  // two gaps while the first and last have one at their outer edge.
  for (const InvoiceBlock& invoice : invoices)
    section.body << GapBlock::vertical(10) << invoiceBlock(blocks, invoice, words) << GapBlock::vertical(10);
  return Document{words.fileTitle + ReportBlocks::titleName(fixArabic(person.name)), {section}};
}
}  // namespace

Document DetailedInvoicesReport::layOutSales(const DocumentResources& resources, const CustomerInvoicesInput& input) {
  QList<InvoiceBlock> invoices;
  for (const auto& [sale, lines] : input.invoices) {
    // Filled by position, with the empty braces standing for the lines, which the loop below adds.
    InvoiceBlock invoice{sale.displayInvoiceNumber(), sale.date, {}, sale.total, sale.amountPaid};
    for (const SaleItemModel& item : lines)
      invoice.lines << line(item.productName, item.quantity, item.returnedQuantity, item.price);
    invoices << invoice;
  }
  return layOut(resources, input.customer, invoices,
                {QStringLiteral("تقرير مبيعات مفصل"), QStringLiteral("العميل"), QStringLiteral("إجمالي الفاتورة: "),
                 QStringLiteral("المتبقي: "), QStringLiteral("Detailed_Sales_Report_"), 30});
}

Document DetailedInvoicesReport::layOutPurchases(const DocumentResources& resources,
                                                 const SupplierInvoicesInput& input) {
  QList<InvoiceBlock> invoices;
  for (const auto& [purchase, lines] : input.invoices) {
    // Purchases take their number from SupplierStatement, unlike sales, which use the sale's own
    // display number.
    InvoiceBlock invoice{
        SupplierStatement::shortNumber(purchase), purchase.date, {}, purchase.total, purchase.amountPaid};
    // The price column holds the item's cost price here, where sales show the selling price.
    for (const PurchaseItemModel& item : lines)
      invoice.lines << line(item.productName, item.quantity, item.returnedQuantity, item.costPrice);
    invoices << invoice;
  }
  return layOut(resources, input.supplier, invoices,
                {QStringLiteral("تقرير مشتريات مفصل"), QStringLiteral("المورد"), QStringLiteral("صافي الفاتورة: "),
                 QStringLiteral("المتبقي علينا: "), QStringLiteral("Detailed_Purchases_Report_"), 16});
}
