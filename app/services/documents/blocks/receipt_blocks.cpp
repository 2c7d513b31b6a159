#include "services/documents/blocks/receipt_blocks.h"

#include <numeric>

#include "services/documents/blocks/pdf_text.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/rule_block.h"
#include "services/documents/layout/text_block.h"
#include "services/rules/unit_formatter.h"

namespace {
const QString kDefaultFooter = QStringLiteral("زيلمورا - Zelmora");

// Text sizes of the items table on the wide and the narrow roll.
struct ItemsTableSizes {
  qreal itemHeader;
  qreal header;
  qreal unitCell;
  qreal cell;
};
ItemsTableSizes itemsTableSizes(int paperSize) {
  return paperSize == 80 ? ItemsTableSizes{9, 8.5, 8, 8.5} : ItemsTableSizes{7.5, 7, 6.5, 7};
}

// Below these sizes a figure or a bold heading cannot be read off a thermal roll.
constexpr qreal kSmallestFigureSize = 6;
constexpr qreal kSmallestHeadingSize = 5;
// How far below those sizes figures and headings go on a roll too narrow for them.
constexpr qreal kSmallestScale = 0.6;
// Keeps figures and headings clear of the bars and the border beside them.
constexpr qreal kFigureInset = 1.5;
constexpr qreal kNameInset = 3;
// The items table's border and the inner space inside it, and the bars between its columns in the item rows.
constexpr qreal kTableBorder = 0.8;
constexpr qreal kHeaderBar = 0.8;
constexpr qreal kRowBar = 0.5;

// Names wrap onto further lines; figures and headings are single words that would break into unreadable pieces,
// so they shrink to their column instead, down to the smallest readable size, and wrap rather than go below it.
BlockPtr cell(const QString& value, const TextStyle& style, TextAlign align, qreal vertical, qreal smallest) {
  const bool wraps = align == TextAlign::Start;
  const qreal inset = wraps ? kNameInset : kFigureInset;
  BoxStyle box{.padding = QMarginsF(inset, vertical, inset, vertical), .fillWidth = true};
  return std::make_shared<BoxBlock>(
      std::make_shared<TextBlock>(
          value, style, TextOptions{.align = align, .fillWidth = true, .shrinkToFit = !wraps, .minSize = smallest}),
      box);
}

// One row of the items table: its cells right to left with thin bars between them (not part of any column). A
// column keeps the width its widest figure or heading needs at the smallest size while the others can give it.
BlockPtr tableRow(const QList<BlockPtr>& cells, const QList<int>& flexes, const QList<qreal>& minWidths, qreal barWidth,
                  qreal barHeight) {
  QList<RowItem> items;
  for (int i = 0; i < cells.size(); ++i) {
    if (i > 0) items << RowItem{RuleBlock::vertical(barWidth, barHeight)};
    items << RowItem{cells[i], flexes[i], minWidths[i]};
  }
  return std::make_shared<RowBlock>(items, RowOptions{.cross = CrossAlign::Center});
}
}  // namespace

PageFormat ReceiptBlocks::thermalPageFormat(qreal verticalMargin) const {
  return PageFormat::roll(m_settings.thermalPaperSize, verticalMargin);
}

BlockPtr ReceiptBlocks::divider() {
  return RuleBlock::horizontal(1, Qt::black, false, 9);
}

BlockPtr ReceiptBlocks::buildThermalFooter(const DocumentFont& boldFont, qreal size, bool centred) const {
  const QString footer = m_settings.thermalReceiptFooter.trimmed();
  return std::make_shared<TextBlock>(fixArabic(footer.isEmpty() ? kDefaultFooter : footer),
                                     TextStyle{boldFont, size, QColor(0x61, 0x61, 0x61)},
                                     TextOptions{.align = centred ? TextAlign::Center : TextAlign::Start});
}

BlockPtr ReceiptBlocks::buildThermalRow(const QString& label, const TextStyle& labelStyle,
                                        const std::optional<QString>& value, const TextStyle& valueStyle) {
  // The value (a figure, a number) keeps one line, shrinking if it must; the label wraps between its words in what
  // the value leaves.
  QList<RowItem> items{{.block = std::make_shared<TextBlock>(fixArabic(label), labelStyle), .yields = true}};
  if (value)
    items << RowItem{std::make_shared<TextBlock>(fixArabic(*value), valueStyle,
                                                 TextOptions{.shrinkToFit = true, .minSize = kSmallestFigureSize})};
  return std::make_shared<RowBlock>(items, RowOptions{.main = MainAlign::SpaceBetween});
}

BlockPtr ReceiptBlocks::buildThermalItemsTable(const DocumentFont& headerFont, const DocumentFont& cellFont,
                                               const QList<ThermalItemRow>& items, int paperSize) {
  const ItemsTableSizes sizes = itemsTableSizes(paperSize);
  const bool hasUnit =
      std::any_of(items.begin(), items.end(), [](const ThermalItemRow& row) { return !row.unit.isEmpty(); });
  const QList<int> flexes = hasUnit ? QList<int>{32, 14, 20, 14, 20} : QList<int>{38, 22, 18, 26};

  // Figures and headings shrink to the smallest readable size; a column whose widest one is wider there takes the
  // width it needs from the others (the name's first: a name wraps between its words, down to its longest word).
  // Where even that is too narrow, figures and headings go below the smallest size together: a figure or a word is
  // never broken.
  QList<BlockPtr> headerCells;
  QList<QList<BlockPtr>> itemCells;
  QList<qreal> minWidths;
  auto build = [&](qreal scale) {
    auto header = [&](const QString& title, qreal size) {
      return cell(title, {headerFont, size}, TextAlign::Center, 3, kSmallestHeadingSize * scale);
    };
    auto figure = [&](const QString& value, const TextStyle& style) {
      return cell(fixArabic(value), style, TextAlign::Center, 2.5, kSmallestFigureSize * scale);
    };
    headerCells = {header(QStringLiteral("الصنف"), sizes.itemHeader)};
    if (hasUnit) headerCells << header(QStringLiteral("الوحدة"), sizes.header);
    headerCells << header(QStringLiteral("السعر"), sizes.header) << header(QStringLiteral("الكمية"), sizes.header)
                << header(QStringLiteral("الإجمالي"), sizes.header);
    itemCells.clear();
    for (const ThermalItemRow& item : items) {
      QList<BlockPtr> cells{cell(fixArabic(item.name), {cellFont, sizes.cell}, TextAlign::Start, 2.5, 0)};
      if (hasUnit) cells << figure(item.unit, {cellFont, sizes.unitCell});
      cells << figure(item.price, {cellFont, sizes.cell}) << figure(item.qty, {cellFont, sizes.cell})
            << figure(item.total, {headerFont, sizes.cell});
      itemCells << cells;
    }
    minWidths = QList<qreal>(flexes.size(), 0);
    for (const QList<BlockPtr>& cells : QList<QList<BlockPtr>>{headerCells} + itemCells) {
      for (int i = 0; i < cells.size(); ++i) minWidths[i] = std::max(minWidths[i], cells[i]->minimumWidth());
    }
  };
  const qreal columnsWidth =
      PageFormat::roll(paperSize).contentWidth() - 2 * kTableBorder - kHeaderBar * qreal(flexes.size() - 1);
  qreal scale = 1;
  build(scale);
  for (int attempt = 0; attempt < 3 && scale > kSmallestScale; ++attempt) {
    const qreal figures = std::accumulate(minWidths.begin() + 1, minWidths.end(), 0.0);
    const qreal room = columnsWidth - minWidths[0];
    if (figures <= room || figures <= 0) break;
    // The widths of shaped text scale about as its size does; a little more keeps clear of the rounding.
    scale = std::max(scale * room / figures * 0.98, kSmallestScale);
    build(scale);
  }

  QList<BlockPtr> rows{tableRow(headerCells, flexes, minWidths, kHeaderBar, 12), RuleBlock::horizontal(0.8)};
  for (const QList<BlockPtr>& cells : itemCells)
    rows << RuleBlock::horizontal(0.5) << tableRow(cells, flexes, minWidths, kRowBar, 11);
  // The rows stand inside the border, not under it.
  const BlockPtr table =
      std::make_shared<BoxBlock>(std::make_shared<ColumnBlock>(rows),
                                 BoxStyle{.borderWidth = kTableBorder,
                                          .padding = QMarginsF(kTableBorder, kTableBorder, kTableBorder, kTableBorder),
                                          .fillWidth = true});
  return std::make_shared<BoxBlock>(table, BoxStyle{.padding = QMarginsF(0, 4, 0, 4), .fillWidth = true});
}

namespace {
template <typename Line>
QList<ThermalItemRow> receiptRows(const QList<Line>& lines, auto&& format, auto&& name) {
  QList<ThermalItemRow> rows;
  for (const Line& line : lines) {
    if (line.quantity - line.returnedQuantity <= 0) continue;
    const FormattedItemQty texts = format(line);
    QString itemName = name(line);
    if (!texts.returned.isEmpty()) itemName += QStringLiteral(" (مرتجع: ") + texts.returned + QLatin1Char(')');
    rows.append({itemName, texts.unit, texts.price, texts.qty, texts.total});
  }
  return rows;
}
}  // namespace

QList<ThermalItemRow> ReceiptBlocks::saleReceiptItemRows(const QList<SaleItemModel>& lines,
                                                         const UnitFormatter& units) {
  return receiptRows(
      lines,
      [&units](const SaleItemModel& line) {
        return units.formatEffectiveQuantity(line.isSubUnit, line.productId, line.productName, line.unit,
                                             line.returnedQuantity, line.quantity, line.price, line.conversionFactor);
      },
      [](const SaleItemModel& line) {
        return line.productName.isEmpty() ? QStringLiteral("منتج غير معروف") : line.productName;
      });
}

QList<ThermalItemRow> ReceiptBlocks::purchaseReceiptItemRows(const QList<PurchaseItemModel>& lines,
                                                             const UnitFormatter& units) {
  return receiptRows(
      lines,
      [&units](const PurchaseItemModel& line) {
        return units.formatEffectiveQuantity(line.isSubUnit, line.productId, line.productName, line.unit,
                                             line.returnedQuantity, line.quantity, line.costPrice,
                                             line.conversionFactor);
      },
      [](const PurchaseItemModel& line) { return line.productName; });
}
