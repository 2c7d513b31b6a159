/*
 * Assembles the shared parts of A4 reports from one set of resources: fonts, branding, settings
 * and currency symbol. The resources are held by reference, so they must outlive the ReportBlocks
 * object. pages() gives a section with its header and footer set and its body left for the caller
 * to fill with the blocks that the other methods return. Both summaryBox() overloads end in the
 * one that takes ready blocks, while money() and the title helpers return plain strings.
 */
#include "services/documents/blocks/report_blocks.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/text_block.h"

DocumentSection ReportBlocks::pages(const ReportHeading& heading, qreal margin) const {
  const Branding& store = m_resources.branding;
  // Designated initializers must keep the order in which DocumentHeader declares its fields. A
  // field not named here, such as crNumber, keeps its default; InvoiceBlocks::a4Section() does set
  // that one.
  const DocumentHeader header{
      .title = heading.title,
      .subtitle = heading.subtitle,
      .shopName = store.shopName,
      .phone = store.phone,
      .address = store.address,
      .taxNumber = store.taxNumber,
      .logo = store.logo,
      .partyLabel = heading.partyLabel,
      .partyName = heading.partyName,
      .partyPhone = heading.partyPhone,
      .dateValue = heading.dateValue,
      .dateLabel = heading.dateLabel,
      .boldFont = m_resources.bold,
      .regularFont = m_resources.regular,
  };
  const DocumentBlocks blocks(m_resources.settings);
  DocumentSection section{PageFormat::a4(margin)};
  section.header = blocks.headerBuilder(header);
  section.footer = blocks.footerBuilder(m_resources.regular);
  return section;
}

BlockPtr ReportBlocks::summaryItem(const ReportFigure& figure) const {
  return DocumentBlocks(m_resources.settings)
      .buildSummaryItem(figure.label, figure.amount, m_resources.currencySymbol, m_resources.bold, m_resources.regular,
                        figure.isTotal);
}

// Turns the figures into blocks in the order given and hands them to the other overload. Callers
// that need to mix in blocks of another kind can use summaryItem() and call that overload
// themselves.
BlockPtr ReportBlocks::summaryBox(const QList<ReportFigure>& figures, qreal spaceBelow) const {
  QList<BlockPtr> items;
  for (const ReportFigure& figure : figures) items << summaryItem(figure);
  return summaryBox(items, spaceBelow);
}

BlockPtr ReportBlocks::summaryBox(const QList<BlockPtr>& items, qreal spaceBelow) const {
  QList<RowItem> row;
  for (const BlockPtr& item : items) row << RowItem{item};
  const BoxStyle style{.fill = QColor(0xFA, 0xFA, 0xFA),
                       .borderWidth = 1,
                       .borderColor = QColor(0xE0, 0xE0, 0xE0),
                       .radius = 8,
                       .padding = QMarginsF(10, 10, 10, 10),
                       .fillWidth = true};
  const BlockPtr box = std::make_shared<BoxBlock>(
      std::make_shared<RowBlock>(row, RowOptions{.main = MainAlign::SpaceEvenly, .cross = CrossAlign::Center}), style);
  // The gap is part of the returned block, so a GapBlock that a caller puts after it adds to
  // spaceBelow and does not replace it.
  return std::make_shared<ColumnBlock>(QList<BlockPtr>{box, GapBlock::vertical(spaceBelow)});
}

// Columns, headers and the cells of each row are matched by position, so all three must have the
// same count and run in the same order, leftmost first.
BlockPtr ReportBlocks::table(QList<TableColumn> columns, const QStringList& headers, const QList<QStringList>& rows,
                             const ReportTableLook& look) const {
  const TextStyle headerStyle{m_resources.bold, look.headerSize, look.headerColor};
  // No colour is passed for the body, so it takes TextStyle's default; the look can colour only
  // the header's text.
  const TextStyle bodyStyle{look.boldBody ? m_resources.bold : m_resources.regular, look.bodySize};
  const TextOptions centred{.align = TextAlign::Center, .fillWidth = true};
  const TextOptions atStart{.align = TextAlign::Start, .fillWidth = true};
  TableRow header;
  for (const QString& text : headers) header << std::make_shared<TextBlock>(fixArabic(text), headerStyle, centred);
  QList<TableRow> body;
  body.reserve(rows.size());
  for (const QStringList& row : rows) {
    TableRow cells;
    cells.reserve(row.size());
    for (qsizetype c = 0; c < row.size(); ++c) {
      // The index counts from the left: in a five-column table a startAlignedColumn of 4 picks the
      // rightmost column. An unset option equals no index, so then bodyAtStart alone decides.
      const bool start = look.bodyAtStart || look.startAlignedColumn == c;
      cells << std::make_shared<TextBlock>(row[c], bodyStyle, start ? atStart : centred);
    }
    body << cells;
  }
  const TableStyle style{.headerFill = look.headerFill,
                         .headerPadding = look.padding,
                         .cellPadding = look.padding,
                         .gridWidth = look.gridWidth,
                         .gridColor = look.gridColor,
                         .markFont = m_resources.regular};
  return std::make_shared<TableBlock>(std::move(columns), header, body, style);
}

BlockPtr ReportBlocks::sectionTitle(const QString& title) const {
  return DocumentBlocks::buildSectionTitle(title, m_resources.bold);
}

BlockPtr ReportBlocks::note(const QString& text, qreal size, QColor color, bool bold) const {
  return std::make_shared<TextBlock>(fixArabic(text),
                                     TextStyle{bold ? m_resources.bold : m_resources.regular, size, color},
                                     TextOptions{.fillWidth = true});
}

// The amount and symbol are joined with a plain space and not passed through fixArabic, so the
// result can go into table() cells, which print as given.
QString ReportBlocks::money(double amount) const {
  return SmartFormatter::format(amount) + QLatin1Char(' ') + m_resources.currencySymbol;
}

std::optional<QString> ReportBlocks::periodSubtitle(const std::optional<DateTime>& start,
                                                    const std::optional<DateTime>& end) {
  if (!start || !end) return std::nullopt;
  return QStringLiteral("الفترة من: ") + SmartFormatter::formatDate(*start) + QStringLiteral(" إلى: ") +
         SmartFormatter::formatDate(*end);
}

QString ReportBlocks::stamp() {
  return QString::number(Clock::now().toMSecsSinceEpoch());
}

QString ReportBlocks::titleName(const QString& name) {
  // replace() works in place, so it runs on a copy and the caller's name stays as it was. Each
  // blank is replaced on its own: two in a row give two underscores.
  return QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
}
