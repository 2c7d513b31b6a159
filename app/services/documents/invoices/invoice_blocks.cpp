/*
 * Turns an invoice's item rows and totals into layout blocks, for A4 pages and for roll receipts.
 * a4Section() puts the A4 page together: it completes the header the caller passes, then stacks
 * itemsTable() and totalsBox(). The thermal functions build on ReceiptBlocks and take their fonts
 * or style as arguments. They print bare amounts, while the A4 totals go through amount(), which
 * adds the currency.
 */
#include "services/documents/invoices/invoice_blocks.h"

#include "core/utils/formatters.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/rule_block.h"
#include "services/documents/layout/table_block.h"
#include "services/documents/layout/text_block.h"

namespace {
BlockPtr centred(const QString& value, const TextStyle& style) {
  return std::make_shared<TextBlock>(value, style, TextOptions{.align = TextAlign::Center, .fillWidth = true});
}

// The box is there for the padding of 3 above and below the rule. The rule's third argument keeps
// it solid; thermalBalance() passes true for its dashed one.
BlockPtr totalsRule() {
  return std::make_shared<BoxBlock>(RuleBlock::horizontal(0.5, QColor(0xBD, 0xBD, 0xBD), false, 16),
                                    BoxStyle{.padding = QMarginsF(0, 3, 0, 3), .fillWidth = true});
}
}  // namespace

QString InvoiceBlocks::amount(double value) const {
  return SmartFormatter::format(value) + QLatin1Char(' ') + m_resources.currencySymbol;
}

// The header comes by value, so completing it leaves the caller's own untouched. Whatever the
// caller put in the store and font fields is overwritten; the other fields, such as the title,
// party and date, are kept as passed.
DocumentSection InvoiceBlocks::a4Section(DocumentHeader header, const QList<ThermalItemRow>& rows,
                                         const QString& totalHeader, qreal productFlex,
                                         const InvoiceTotals& totals) const {
  const Branding& store = m_resources.branding;
  header.shopName = store.shopName;
  header.phone = store.phone;
  header.address = store.address;
  header.taxNumber = store.taxNumber;
  header.crNumber = store.crNumber;
  header.logo = store.logo;
  header.boldFont = m_resources.bold;
  header.regularFont = m_resources.regular;
  const DocumentBlocks blocks(m_resources.settings);
  DocumentSection section{PageFormat::a4()};
  section.header = blocks.headerBuilder(header);
  section.footer = blocks.footerBuilder(m_resources.regular);
  section.body = {itemsTable(rows, totalHeader, productFlex), GapBlock::vertical(10), totalsBox(totals)};
  return section;
}

BlockPtr InvoiceBlocks::itemsTable(const QList<ThermalItemRow>& rows, const QString& totalHeader,
                                   qreal productFlex) const {
  // Header and cells are both set one below the setting: an a4FontSize of 10 prints the table at
  // 9.
  const double base = m_resources.settings.a4FontSize;
  const TextStyle headerStyle{m_resources.bold, base - 1};
  const TextStyle cellStyle{m_resources.regular, base - 1};
  // The order is leftmost first and is repeated in the body rows and in the column widths below,
  // so a column that is moved or added must change in all three places.
  TableRow header{centred(totalHeader, headerStyle), centred(QStringLiteral("السعر"), headerStyle),
                  centred(QStringLiteral("الكمية"), headerStyle), centred(QStringLiteral("الوحدة"), headerStyle),
                  centred(QStringLiteral("المنتج"), headerStyle)};
  QList<TableRow> body;
  body.reserve(rows.size());
  for (const ThermalItemRow& row : rows) {
    // Item rows arrive not yet normalised, so the unit and the name go through fixArabic here,
    // while the amounts and the quantity are passed on as formatted.
    body << TableRow{centred(row.total, cellStyle), centred(row.price, cellStyle), centred(row.qty, cellStyle),
                     centred(fixArabic(row.unit), cellStyle), centred(fixArabic(row.name), cellStyle)};
  }
  TableStyle style{.headerFill = QColor(0xF5, 0xF5, 0xF5),
                   .headerPadding = QMarginsF(4, 3.5, 4, 3.5),
                   .cellPadding = QMarginsF(4, 3.5, 4, 3.5),
                   .headerRuleWidth = 0.5,
                   .headerRuleColor = QColor(0xBD, 0xBD, 0xBD),
                   .rowRuleWidth = 0.5,
                   .rowRuleColor = QColor(0xEE, 0xEE, 0xEE),
                   .markFont = m_resources.regular};
  // The first four columns share 1 + 1 + 0.8 + 0.8 = 3.6 parts, so a productFlex of 3.6 would give
  // the product half of the width and a larger one more than half.
  return std::make_shared<TableBlock>(
      QList<TableColumn>{TableColumn::flex(1), TableColumn::flex(1), TableColumn::flex(0.8), TableColumn::flex(0.8),
                         TableColumn::flex(productFlex)},
      header, body, style);
}

BlockPtr InvoiceBlocks::totalsBox(const InvoiceTotals& totals) const {
  const DocumentBlocks blocks(m_resources.settings);
  const DocumentFont& regular = m_resources.regular;
  const DocumentFont& bold = m_resources.bold;
  // The total is already net, so the discount is added back for the gross: a total of 90 with a
  // discount of 10 prints 100, 10 and 90.
  QList<BlockPtr> rows{blocks.buildSummaryTableRow(QStringLiteral("إجمالي الأصناف:"),
                                                   amount(totals.total + totals.discount), regular, regular)};
  // Without a discount this row is left out, and the gross and net rows show the same amount.
  if (totals.discount > 0)
    rows << blocks.buildSummaryTableRow(QStringLiteral("الخصم:"), amount(totals.discount), regular, regular);
  rows << blocks.buildSummaryTableRow(QStringLiteral("الصافي النهائي:"), amount(totals.total), bold, bold, true);
  // The remainder is worked out here and not held at zero: a total of 90 with 100 paid prints -10.
  if (totals.showsPayment) {
    rows << totalsRule()
         << blocks.buildSummaryTableRow(QStringLiteral("المبلغ المدفوع:"), amount(totals.amountPaid), regular, regular)
         << blocks.buildSummaryTableRow(QStringLiteral("المتبقي من الفاتورة:"),
                                        amount(totals.total - totals.amountPaid), bold, bold);
  }
  // A balance needs the payment rows as well, so a quotation prints none even when its totals
  // carry one.
  if (totals.showsPayment && totals.balance) {
    rows << totalsRule()
         << blocks.buildSummaryTableRow(QStringLiteral("الرصيد السابق:"), amount(totals.balance->previous), regular,
                                        regular)
         << blocks.buildSummaryTableRow(QStringLiteral("الرصيد الكلي المتبقي:"), amount(totals.balance->after), bold,
                                        bold);
  }
  // The width grows with the font size so that labels and amounts keep their room: a size of 10
  // gives a box 230 wide.
  BoxStyle style{.fill = QColor(0xFA, 0xFA, 0xFA),
                 .borderWidth = 0.5,
                 .borderColor = QColor(0xE0, 0xE0, 0xE0),
                 .radius = 8,
                 .padding = QMarginsF(8, 8, 8, 8),
                 .width = 23 * m_resources.settings.a4FontSize};
  // In a row the box stands at the reading start, the right edge.
  return std::make_shared<RowBlock>(
      QList<RowItem>{{std::make_shared<BoxBlock>(std::make_shared<ColumnBlock>(rows), style)}});
}

BlockPtr InvoiceBlocks::thermalBalance(const PrintedBalance& balance, const DocumentFont& rollFont,
                                       const DocumentFont& boldFont, const QString& afterLabel) {
  const TextStyle regular{rollFont, 9};
  const TextStyle bold{boldFont, 9};
  // The gap and the dashed rule come inside the block, so it can be placed straight after the rows
  // above it. The caller words the second label; the first is fixed.
  return std::make_shared<ColumnBlock>(
      QList<BlockPtr>{GapBlock::vertical(4), RuleBlock::horizontal(0.5, Qt::black, true, 16), GapBlock::vertical(2),
                      ReceiptBlocks::buildThermalRow(QStringLiteral("الرصيد السابق:"), regular,
                                                     SmartFormatter::format(balance.previous), regular),
                      GapBlock::vertical(2),
                      ReceiptBlocks::buildThermalRow(afterLabel, bold, SmartFormatter::format(balance.after), bold)});
}

// Returns a list of rows, not one block, so that the caller can add its own rows after them. Each
// optional row brings the gap above it, so a row that is left out leaves no empty space.
QList<BlockPtr> InvoiceBlocks::thermalHeading(const ThermalHeading& heading, const DocumentFont& rollFont,
                                              const DocumentFont& boldFont) {
  const TextStyle small{rollFont, 9};
  // The date is passed as the row's label and the number as its value, which puts the date at the
  // right edge and the number at the left.
  QList<BlockPtr> rows{ReceiptBlocks::divider(),
                       ReceiptBlocks::buildThermalRow(SmartFormatter::formatDateTime(heading.date), small,
                                                      QStringLiteral("رقم: ") + heading.number, small)};
  // Trimming serves only the test for a blank name; the name itself prints as stored.
  if (heading.createdBy && !heading.createdBy->trimmed().isEmpty())
    rows << GapBlock::vertical(2)
         << ReceiptBlocks::buildThermalRow(QStringLiteral("بواسطة: ") + *heading.createdBy, small);
  // Only an unset name drops this row; an empty one still prints the label. Label and name are
  // joined as they are, so partyLabel must bring its own colon and space.
  if (heading.partyName)
    rows << GapBlock::vertical(2)
         << ReceiptBlocks::buildThermalRow(heading.partyLabel + *heading.partyName, {boldFont, 10});
  return rows;
}

// Adds the discount back to the net total as totalsBox() does: 90 and 10 print 100 and 10. Both
// rows are built whatever the discount is, so the caller decides whether they belong on the
// receipt, and it prints the net total itself.
QList<BlockPtr> InvoiceBlocks::thermalDiscount(double total, double discount, const TextStyle& style) {
  return {ReceiptBlocks::buildThermalRow(QStringLiteral("المجموع:"), style, SmartFormatter::format(total + discount),
                                         style),
          GapBlock::vertical(2),
          ReceiptBlocks::buildThermalRow(QStringLiteral("الخصم:"), style, SmartFormatter::format(discount), style)};
}
