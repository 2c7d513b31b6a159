/*
 * Lays out the stock count: a summary of the stock's value, then a product table whose columns
 * depend on the print options. layOut first totals the products, then builds the widths and
 * headers, then fills the rows, repeating the same conditions in the same order. breakdown
 * supplies the text of the warehouse cell.
 */
#include "services/documents/reports/stock_count_report.h"

#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"

// Warehouses holding zero or less are skipped before joining, so no stray separator appears:
// quantities 3, 0 and 2 give two parts with one " | " between them. The joined text is normalised
// as a whole.
QString StockCountReport::breakdown(const QList<std::pair<QString, double>>& split) {
  QStringList parts;
  for (const auto& [warehouse, quantity] : split)
    if (quantity > 0) parts << warehouse + QStringLiteral(": ") + SmartFormatter::formatQuantity(quantity);
  return fixArabic(parts.join(QStringLiteral(" | ")));
}

Document StockCountReport::layOut(const DocumentResources& resources, const StockCountInput& input) {
  const ReportBlocks blocks(resources);
  const StockCountColumns& show = input.columns;
  // The inventory hands a split over only when the store has more than one warehouse.
  const bool split = show.warehouseSplit && !input.warehouseSplit.isEmpty();

  // The totals cover each product whatever columns are shown. A product with cost 10, price 15 and
  // stock 4 adds 40 to the purchase value and 60 to the sale value.
  double purchaseValue = 0;
  double saleValue = 0;
  for (const ProductModel& product : input.products) {
    purchaseValue += product.costPrice * product.stock;
    saleValue += product.stock * product.price;
  }

  QList<TableColumn> columns;
  QStringList headers;
  // Adds a width and its header together, so the two lists cannot differ in length when an option
  // is off.
  auto column = [&](bool present, qreal flex, const QString& header) {
    if (!present) return;
    columns << TableColumn::flex(flex);
    headers << header;
  };
  column(show.expiryDate, 0.75, QStringLiteral("تاريخ الصلاحية"));
  column(show.expectedProfit, 0.8, QStringLiteral("الربح المتوقع"));
  column(show.salePrice, 0.7, QStringLiteral("سعر البيع"));
  column(show.purchasePrice, 0.7, QStringLiteral("سعر الشراء"));
  column(split, 1.7, QStringLiteral("توزيع المخازن"));
  column(show.totalQuantity, 0.85, QStringLiteral("إجمالي الكمية"));
  // The product name has no option, so the table has at least this one column.
  column(true, 1.3, QStringLiteral("المنتج"));

  QList<QStringList> rows;
  rows.reserve(input.products.size());
  for (const ProductModel& product : input.products) {
    // These tests must mirror the column calls above, in the same order and with split rather than
    // the raw option; otherwise the cells after the mismatch would land under the wrong header.
    QStringList cells;
    if (show.expiryDate)
      cells << (product.expiryDate ? SmartFormatter::formatDate(*product.expiryDate) : QStringLiteral("---"));
    if (show.expectedProfit) cells << SmartFormatter::format((product.price - product.costPrice) * product.stock);
    if (show.salePrice) cells << SmartFormatter::format(product.price);
    if (show.purchasePrice) cells << SmartFormatter::format(product.costPrice);
    // A product absent from the hash gets an empty split, which breakdown handles like one with no
    // stock in any warehouse.
    if (split) cells << breakdown(input.warehouseSplit.value(product.id.value_or(QString())));
    if (show.totalQuantity) cells << SmartFormatter::formatQuantity(product.stock);
    cells << fixArabic(product.name);
    rows << cells;
  }

  DocumentSection section = blocks.pages({.title = QStringLiteral("تقرير  جرد المخزون"),
                                          .partyLabel = QStringLiteral("عدد الأصناف"),
                                          .partyName = QString::number(input.products.size())});
  section.body = {
      blocks.summaryBox({{QStringLiteral("إجمالي سعر الشراء"), purchaseValue},
                         {QStringLiteral("إجمالي سعر البيع"), saleValue},
                         {QStringLiteral("إجمالي الربح المتوقع"), saleValue - purchaseValue, true}},
                        20),
      blocks.table(columns, headers, rows, {.headerSize = 8.5, .bodySize = 8.5}),
  };
  return Document{QStringLiteral("Inventory_Report"), {section}};
}
