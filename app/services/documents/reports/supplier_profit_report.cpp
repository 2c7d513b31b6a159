/*
 * Lays out sales and profit by supplier: a summary box, then a coloured bar and a product table
 * for each group. layOut adds up the groups' own totals for the summary, then appends groupBar and
 * groupTable for each group in the order given. Both helpers take their percentages from margin,
 * so a group's bar and its product rows follow the same rule when nothing was sold. The text
 * helper normalises the strings of the bars and the piece count, while table cells are normalised
 * as the rows are built.
 */
#include "services/documents/reports/supplier_profit_report.h"

#include <cmath>

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/text_block.h"

namespace {
// Takes the raw string and normalises it here, so callers should not pass text that has already
// been through fixArabic.
BlockPtr text(const QString& value, const DocumentFont& font, qreal size, QColor color) {
  return std::make_shared<TextBlock>(fixArabic(value), TextStyle{font, size, color});
}

// Two inner rows, the supplier and the figures, sit in an outer row that pushes them to opposite
// ends of a full-width box. The gap above the bar (10) is larger than the one below (4), so the
// bar reads as the heading of the table that follows it.
BlockPtr groupBar(const ReportBlocks& blocks, const SupplierSalesReportGroup& group) {
  const DocumentResources& resources = blocks.resources();
  QList<RowItem> supplier{{text(group.supplierName, resources.bold, 10, QColor(0x26, 0x32, 0x38))}};
  // A missing or blank phone is left out together with its gap and brackets. Trimming serves the
  // test only; the number prints as stored.
  if (group.supplierPhone && !group.supplierPhone->trimmed().isEmpty()) {
    supplier << RowItem{GapBlock::horizontal(6)}
             << RowItem{text(QLatin1Char('(') + *group.supplierPhone + QLatin1Char(')'), resources.regular, 8,
                             QColor(0x75, 0x75, 0x75))};
  }
  // The profit is green from zero upwards and red only for a loss; the margin in brackets is
  // worked out from the same two group totals.
  const QList<RowItem> figures{
      {text(QStringLiteral("المبيعات: ") + blocks.money(group.totalSales()), resources.regular, 8.5,
            QColor(0x45, 0x5A, 0x64))},
      {GapBlock::horizontal(10)},
      {text(QStringLiteral("الربح: ") + blocks.money(group.totalProfit()), resources.bold, 9,
            group.totalProfit() >= 0 ? QColor(0x38, 0x8E, 0x3C) : QColor(0xD3, 0x2F, 0x2F))},
      {GapBlock::horizontal(8)},
      {text(QLatin1Char('(') + SupplierProfitReport::margin(group.totalProfit(), group.totalSales()) + QLatin1Char(')'),
            resources.regular, 8, QColor(0x75, 0x75, 0x75))}};
  // Picks both the fill and the border, so the group without a supplier stands out in amber among
  // the blue bars.
  const bool without = group.isWithoutSupplier();
  const BlockPtr bar = std::make_shared<BoxBlock>(
      std::make_shared<RowBlock>(
          QList<RowItem>{{std::make_shared<RowBlock>(supplier)}, {std::make_shared<RowBlock>(figures)}},
          RowOptions{.main = MainAlign::SpaceBetween}),
      BoxStyle{.fill = without ? QColor(0xFF, 0xF8, 0xE1) : QColor(0xE3, 0xF2, 0xFD),
               .borderWidth = 1,
               .borderColor = without ? QColor(0xFF, 0xE0, 0x82) : QColor(0x90, 0xCA, 0xF9),
               .radius = 6,
               .padding = QMarginsF(10, 6, 10, 6),
               .fillWidth = true});
  return std::make_shared<ColumnBlock>(QList<BlockPtr>{GapBlock::vertical(10), bar, GapBlock::vertical(4)});
}

// Builds one row per product, with seven cells in the order of the headers below. The unit prices
// are the item's averages, not a current price from the catalogue.
BlockPtr groupTable(const ReportBlocks& blocks, const SupplierSalesReportGroup& group) {
  QList<QStringList> rows;
  for (const SupplierProductSaleItem& item : group.items) {
    // The plus goes before any profit that is not a loss, zero included; a loss gets no prefix
    // here.
    rows << QStringList{SupplierProfitReport::margin(item.profit, item.sales),
                        fixArabic((item.profit >= 0 ? QStringLiteral("+") : QString()) + blocks.money(item.profit)),
                        fixArabic(blocks.money(item.sales)),
                        fixArabic(blocks.money(item.avgSalePrice())),
                        fixArabic(blocks.money(item.avgCost())),
                        fixArabic(SupplierProfitReport::quantity(item.quantity, item.unit)),
                        fixArabic(item.name)};
  }
  // The start-aligned column is a zero-based index: 6 is the product name, last of the seven.
  // Adding or moving a column means changing this index along with the widths, headers and row
  // cells.
  return blocks.table({TableColumn::flex(0.9), TableColumn::flex(1.2), TableColumn::flex(1.2), TableColumn::flex(1),
                       TableColumn::flex(1), TableColumn::flex(0.85), TableColumn::flex(2.5)},
                      {QStringLiteral("هامش الربح"), QStringLiteral("إجمالي الربح"), QStringLiteral("إجمالي المبيعات"),
                       QStringLiteral("سعر البيع"), QStringLiteral("سعر التكلفة"), QStringLiteral("الكمية"),
                       QStringLiteral("اسم الصنف")},
                      rows,
                      {.headerSize = 8,
                       .bodySize = 7.5,
                       .gridColor = QColor(0xE0, 0xE0, 0xE0),
                       .gridWidth = 0.8,
                       .padding = QMarginsF(5, 3.5, 5, 3.5),
                       .startAlignedColumn = 6});
}
}  // namespace

// The test on sales prevents a division by zero and also gives 0.0% for negative sales. A profit
// of 25 on sales of 200 gives 12.5%, and a loss gives a negative percentage.
QString SupplierProfitReport::margin(double profit, double sales) {
  return SmartFormatter::formatFixed(sales > 0 ? profit / sales * 100 : 0, 1) + QLatin1Char('%');
}

QString SupplierProfitReport::quantity(double value, const std::optional<QString>& unit) {
  const QString figure =
      value == std::floor(value) ? QString::number(qint64(value)) : SmartFormatter::formatFixed(value, 2);
  return (figure + QLatin1Char(' ') + unit.value_or(QString())).trimmed();
}

Document SupplierProfitReport::layOut(const DocumentResources& resources, const SupplierProfitInput& input) {
  const ReportBlocks blocks(resources);
  // The totals are those of the groups listed, so that they add up to what the page shows.
  double sales = 0;
  double profit = 0;
  double pieces = 0;
  for (const SupplierSalesReportGroup& group : input.groups) {
    sales += group.totalSales();
    profit += group.totalProfit();
    pieces += group.totalQuantity();
  }
  // Built by hand because it shows a count with its own suffix, in the same box as the two money
  // items. The sum is rounded once, at the end: groups of 2.5 and 1.25 make 3.75 and print as 4.
  const BlockPtr piecesItem = std::make_shared<ColumnBlock>(
      QList<BlockPtr>{text(QStringLiteral("إجمالي القطع المباعة"), resources.regular, 8, QColor(0x61, 0x61, 0x61)),
                      GapBlock::vertical(3),
                      text(QString::number(std::llround(pieces)) + QStringLiteral(" قطعة"), resources.bold, 10,
                           QColor(0x37, 0x47, 0x4F))},
      ColumnOptions{.cross = CrossAlign::Center, .fitContent = true});
  QList<BlockPtr> body{
      blocks.summaryBox({blocks.summaryItem({QStringLiteral("إجمالي المبيعات"), sales}),
                         blocks.summaryItem({QStringLiteral("إجمالي الأرباح"), profit, true}), piecesItem},
                        16)};
  // With no groups the summary still prints, with zeros, and this message takes the place of the
  // bars and tables.
  if (input.groups.isEmpty()) {
    body << std::make_shared<BoxBlock>(
        std::make_shared<TextBlock>(fixArabic(QStringLiteral("لا توجد مبيعات مسجلة في هذه الفترة")),
                                    TextStyle{resources.bold, 12},
                                    TextOptions{.align = TextAlign::Center, .fillWidth = true}),
        BoxStyle{.padding = QMarginsF(30, 30, 30, 30), .fillWidth = true});
  }
  for (const SupplierSalesReportGroup& group : input.groups)
    body << groupBar(blocks, group) << groupTable(blocks, group);

  // The number shown in the header counts groups, so products without a supplier add one to it
  // when they form a group.
  DocumentSection pages =
      blocks.pages({.title = QStringLiteral("تقرير مبيعات وأرباح المنتجات حسب الموردين"),
                    .subtitle = QStringLiteral("الفترة: ") + input.periodLabel,
                    .partyLabel = QStringLiteral("عدد المجموعات"),
                    .partyName = QString::number(input.groups.size()),
                    .dateLabel = QStringLiteral("تاريخ التقرير"),
                    .dateValue = SmartFormatter::formatDate(DateTime::fromQDateTime(Clock::now()))});
  pages.body = body;
  return Document{QStringLiteral("Supplier_Sales_Profits_") + ReportBlocks::stamp(), {pages}};
}
