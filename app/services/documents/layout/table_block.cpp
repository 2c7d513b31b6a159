/*
 * Lays out a table, breaks it over pages and paints it. Cells, style and measured sizes sit in one
 * shared Data, and a part made by split() is a light view on it: a range of rows, a header flag
 * and possibly a divided row at an end. measure() fills the widths and heights when the width
 * changes, layout() adds up the heights of its own range, and split() uses the same heights to
 * find the break, asking divide() when a row may run over it. paint() reads these sizes and
 * m_size, so layout() has to come first.
 */
#include "services/documents/layout/table_block.h"

#include <QPainter>
#include <cmath>

#include "services/documents/layout/text_block.h"

// Because the parts share this, measuring one part at a new width changes the column widths and
// row heights the others read.
struct TableBlock::Data {
  QList<TableColumn> columns;
  TableRow header;
  QList<TableRow> rows;
  TableStyle style;
  // Measured for `width`: shared by every page part of the table.
  qreal width = -1;
  // One entry per column; cells of a row beyond that count are neither measured nor painted.
  QList<qreal> columnWidths;
  qreal headerHeight = 0;
  QList<qreal> rowHeights;
};

// The whole table: a range over all the rows, with no divided row at either end.
TableBlock::TableBlock(QList<TableColumn> columns, TableRow header, QList<TableRow> rows, TableStyle style)
    : m_data(std::make_shared<Data>()) {
  m_data->columns = std::move(columns);
  m_data->header = std::move(header);
  m_data->rows = std::move(rows);
  m_data->style = std::move(style);
  m_last = m_data->rows.size();
  m_showHeader = !m_data->header.isEmpty();
}

// A view on rows first up to, but not including, last. The indexes count in the full list of rows,
// not from the start of the part.
TableBlock::TableBlock(std::shared_ptr<Data> data, qsizetype first, qsizetype last, bool showHeader,
                       std::optional<RowPart> lead, std::optional<RowPart> trail)
    : m_data(std::move(data)),
      m_first(first),
      m_last(last),
      m_showHeader(showHeader),
      m_lead(std::move(lead)),
      m_trail(std::move(trail)) {}

const QString TableBlock::kCutMark = QStringLiteral("… (لا تتسع له الصفحة)");

namespace {
constexpr qreal kMarkSize = 8;
// Rows up to this height move whole to the next page rather than split where the page ends.
constexpr qreal kLongRow = 120;
const QColor kMarkColor(0xC6, 0x28, 0x28);

qreal horizontal(const QMarginsF& margins) {
  return margins.left() + margins.right();
}
qreal vertical(const QMarginsF& margins) {
  return margins.top() + margins.bottom();
}

// Laying out the cells also leaves each one shaped for its column, which paint() relies on. A null
// cell counts as empty, so a row of such cells is as high as its padding.
qreal measureRow(const TableRow& row, const QList<qreal>& widths, const QMarginsF& padding) {
  qreal height = 0;
  for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c) {
    if (row[c]) height = std::max(height, row[c]->layout(std::max<qreal>(widths[c] - horizontal(padding), 0)).height());
  }
  return height + vertical(padding);
}

// A cell taller than a page: its top, as far as the page reaches, under a note at the foot that says it is cut.
void paintCut(QPainter& painter, const Block& cell, const QRectF& box, const TextStyle& markStyle) {
  TextBlock mark(TableBlock::kCutMark, markStyle, {.align = TextAlign::Center});
  const QSizeF markSize = mark.layout(box.width());
  // The note's height is taken off the foot of the box, and the cell is clipped to what remains.
  const QRectF shown(box.left(), box.top(), box.width(), std::max<qreal>(box.height() - markSize.height(), 0));
  painter.save();
  painter.setClipRect(shown, Qt::IntersectClip);
  cell.paint(painter, QPointF(box.left() + (box.width() - cell.size().width()) / 2, box.top()));
  painter.restore();
  painter.fillRect(QRectF(shown.left(), shown.bottom(), box.width(), markSize.height()), Qt::white);
  mark.paint(painter, QPointF(box.left() + (box.width() - markSize.width()) / 2, shown.bottom()));
}
}  // namespace

// Works in a fixed order: natural widths of the widest columns, then the column widths, then the
// row heights, which depend on how text wraps in the final widths.
void TableBlock::measure(qreal width) {
  Data& d = *m_data;
  // Parts of one table are usually laid out at the same width, and this spares them measuring each
  // cell again.
  if (d.width == width) return;
  d.width = width;
  const qsizetype count = d.columns.size();
  d.columnWidths = QList<qreal>(count, 0);

  QList<qreal> widest(count, 0);
  auto widen = [&](const TableRow& row, const QMarginsF& padding) {
    for (qsizetype c = 0; c < row.size() && c < count; ++c) {
      if (row[c] && d.columns[c].sizing == TableColumn::Sizing::Widest)
        widest[c] = std::max(widest[c], row[c]->layout(qInf()).width() + horizontal(padding));
    }
  };
  widen(d.header, d.style.headerPadding);
  for (const TableRow& row : d.rows) widen(row, d.style.cellPadding);

  qreal used = 0;
  qreal flexTotal = 0;
  qreal widestTotal = 0;
  for (qsizetype c = 0; c < count; ++c) {
    const TableColumn& column = d.columns[c];
    if (column.sizing == TableColumn::Sizing::Fixed) d.columnWidths[c] = column.value;
    if (column.sizing == TableColumn::Sizing::Widest) {
      d.columnWidths[c] = widest[c];
      widestTotal += widest[c];
    }
    if (column.sizing == TableColumn::Sizing::Flex) flexTotal += column.value;
    used += d.columnWidths[c];
  }
  // Negative when the fixed and widest columns already exceed the table's width.
  const qreal leftover = width - used;
  if (flexTotal > 0) {
    for (qsizetype c = 0; c < count; ++c) {
      // In a width of 300 with a fixed column of 100, flex values of 1 and 3 give 50 and 150. When
      // nothing is left over, flexible columns get 0.
      if (d.columns[c].sizing == TableColumn::Sizing::Flex)
        d.columnWidths[c] = std::max<qreal>(leftover, 0) * d.columns[c].value / flexTotal;
    }
  } else if (widestTotal > 0) {
    // Widest columns alone fill the width, or shrink into it, keeping their proportions.
    const qreal scale = (widestTotal + leftover) / widestTotal;
    // Cells 50 and 100 wide in a table of 300 leave 150 over, so the scale is 2 and the columns
    // become 100 and 200. Fixed columns keep their width, and the scale may fall below zero when
    // they alone overfill the table, hence the floor of 0.
    for (qsizetype c = 0; c < count; ++c) {
      if (d.columns[c].sizing == TableColumn::Sizing::Widest) d.columnWidths[c] = std::max<qreal>(widest[c] * scale, 0);
    }
  }

  d.headerHeight = d.header.isEmpty() ? 0 : measureRow(d.header, d.columnWidths, d.style.headerPadding);
  d.rowHeights.clear();
  d.rowHeights.reserve(d.rows.size());
  for (const TableRow& row : d.rows) d.rowHeights.append(measureRow(row, d.columnWidths, d.style.cellPadding));
}

// Gives the divided row that replaces a stored one, or null for a whole row. When the range holds
// a single row, the lead is found before the trail.
const TableBlock::RowPart* TableBlock::partOf(qsizetype row) const {
  if (row == m_first && m_lead) return &*m_lead;
  if (row == m_last - 1 && m_trail) return &*m_trail;
  return nullptr;
}

const TableRow& TableBlock::cellsOf(qsizetype row) const {
  const RowPart* part = partOf(row);
  return part ? part->cells : m_data->rows[row];
}

// layout(), split() and paint() take heights from here, so a divided row counts with the height of
// its part and not of the full row.
qreal TableBlock::heightOf(qsizetype row) const {
  const RowPart* part = partOf(row);
  return part ? part->height : m_data->rowHeights[row];
}

QSizeF TableBlock::layout(qreal maxWidth) {
  // The columns need a finite width to fill, so an unbounded offer counts as 0.
  const qreal width = std::isfinite(maxWidth) ? maxWidth : 0;
  measure(width);
  qreal height = m_showHeader ? m_data->headerHeight : 0;
  for (qsizetype r = m_first; r < m_last; ++r) height += heightOf(r);
  m_size = QSizeF(width, height);
  return m_size;
}

// Splits each cell at the same height and gathers the pieces into two rows. Without force, one
// cell that can neither fit nor split makes the whole row refuse; with force there is always a
// head, so the caller can move on.
std::optional<std::pair<TableBlock::RowPart, std::optional<TableBlock::RowPart>>> TableBlock::divide(qsizetype row,
                                                                                                     qreal height,
                                                                                                     bool force) const {
  const Data& d = *m_data;
  const QMarginsF& padding = d.style.cellPadding;
  // Both parts carry the full cell padding, so it comes off the height before the cells are tried.
  const qreal room = height - vertical(padding);
  if (room <= 0 && !force) return std::nullopt;
  const TableRow& cells = cellsOf(row);
  const qsizetype count = std::min(cells.size(), d.columnWidths.size());
  // Null entries keep each piece in its own column when a neighbour has nothing to show.
  RowPart head{TableRow(count), 0, QList<bool>(count, false)};
  RowPart tail{TableRow(count), 0, QList<bool>(count, false)};
  bool goesOn = false;
  qreal tallest = 0;
  for (qsizetype c = 0; c < count; ++c) {
    if (!cells[c]) continue;
    const qreal inner = std::max<qreal>(d.columnWidths[c] - horizontal(padding), 0);
    // Laid out again because the shared cell may last have been shaped elsewhere, and the split
    // depends on its height at this width.
    const qreal cellHeight = cells[c]->layout(inner).height();
    if (cellHeight <= room) {
      // A cell that fits stands beside every part of its row.
      head.cells[c] = tail.cells[c] = cells[c];
      tallest = std::max(tallest, cellHeight);
      continue;
    }
    Split parts = cells[c]->split(inner, std::max<qreal>(room, 0), false);
    // A forced split comes second, so a cell is made to overrun the room only after a normal split
    // has failed.
    if (!parts.head && force) parts = cells[c]->split(inner, std::max<qreal>(room, 0), true);
    if (parts.head) {
      head.cells[c] = parts.head;
      tail.cells[c] = parts.tail;
      // Only a cell with something left over makes the row go on. Cells that fit are copied into
      // the tail as well, but alone they do not call for a second part.
      goesOn = goesOn || parts.tail;
      tallest = std::max(tallest, parts.head->layout(inner).height());
    } else if (force) {
      head.cells[c] = cells[c];
      // The cell stays out of the tail, so its hidden rest does not appear on the next page;
      // paint() adds the note.
      head.cut[c] = true;
      tallest = std::max(tallest, room);
    } else {
      return std::nullopt;
    }
  }
  // Capped at the height offered, since a forced piece can be taller than the room.
  head.height = std::min(tallest + vertical(padding), std::max(height, 0.0));
  if (!goesOn) return std::pair{head, std::nullopt};
  // The remaining pieces have their own height, and measuring them also lays them out.
  tail.height = measureRow(tail.cells, d.columnWidths, padding);
  return std::pair{head, std::optional<RowPart>(tail)};
}

// Returns a head for this page and a tail for the next. An empty head means nothing fits here, and
// no tail means the table is finished.
Block::Split TableBlock::split(qreal width, qreal height, bool mustProgress) {
  measure(width);
  const Data& d = *m_data;
  qreal used = m_showHeader ? d.headerHeight : 0;
  // Counts whole rows for as long as they fit, so end stops at the first row that does not, or at
  // m_last.
  qsizetype end = m_first;
  while (end < m_last && used + heightOf(end) <= height) used += heightOf(end++);
  if (end == m_last)
    return {std::shared_ptr<TableBlock>(new TableBlock(m_data, m_first, m_last, m_showHeader, m_lead))};
  const bool repeat = !d.header.isEmpty() && d.style.repeatHeader;
  // A row that does not fit the rest of the page goes on over the next when it comes first here (a header standing
  // alone at the foot of a page helps nobody) or is a long one; a short row moves whole to the next page.
  const bool first = end == m_first;
  std::optional<std::pair<RowPart, std::optional<RowPart>>> divided;
  // With 50 points left, a third row of 100 moves on whole while one of 300 is divided. Force
  // applies to the first row alone, because after any earlier row the page has already made
  // progress.
  if (first || heightOf(end) > kLongRow) divided = divide(end, height - used, first && mustProgress);
  if (!divided) {
    // Reached only without mustProgress, as a forced divide always gives a head.
    if (first) return {};
    Split result{std::shared_ptr<TableBlock>(new TableBlock(m_data, m_first, end, m_showHeader, m_lead))};
    result.tail = std::shared_ptr<TableBlock>(new TableBlock(m_data, end, m_last, repeat));
    return result;
  }
  const auto& [part, rest] = *divided;
  // The range includes the divided row. Its part goes in as the lead when it is the only row,
  // since partOf() looks there first, and otherwise as the trail, next to a lead this part may
  // already have.
  Split result{std::shared_ptr<TableBlock>(new TableBlock(m_data, m_first, end + 1, m_showHeader,
                                                          first ? std::optional(part) : m_lead,
                                                          first ? std::nullopt : std::optional(part)))};
  // The tail starts at the same row index as the head's last row, with the rest standing in for
  // it. Starting one row later would lose the continuation.
  if (rest)
    result.tail = std::shared_ptr<TableBlock>(new TableBlock(m_data, end, m_last, repeat, rest));
  else if (end + 1 < m_last)
    result.tail = std::shared_ptr<TableBlock>(new TableBlock(m_data, end + 1, m_last, repeat));
  return result;
}

// Paints from the top down: header fill, cells and rules row by row, then the grid over them.
void TableBlock::paint(QPainter& painter, QPointF topLeft) const {
  const Data& d = *m_data;
  const TableStyle& style = d.style;
  painter.save();
  auto paintRow = [&](const TableRow& row, const QList<bool>& cut, qreal y, qreal height, const QMarginsF& padding) {
    qreal x = topLeft.x();
    for (qsizetype c = 0; c < d.columnWidths.size(); ++c) {
      if (c < row.size() && row[c]) {
        const Block& cell = *row[c];
        const qreal inner = d.columnWidths[c] - horizontal(padding);
        const QRectF box(x + padding.left(), y + padding.top(), inner, height - vertical(padding));
        // The header and undivided rows pass an empty list, so the size check comes before the
        // lookup.
        if (c < cut.size() && cut[c]) {
          paintCut(painter, cell, box, {style.markFont, kMarkSize, kMarkColor});
        } else {
          // Centres the cell both ways; one taller than its box starts at the top instead of
          // rising above it.
          const QPointF at(box.left() + (inner - cell.size().width()) / 2,
                           box.top() + std::max<qreal>(box.height() - cell.size().height(), 0) / 2);
          cell.paint(painter, at);
        }
      }
      x += d.columnWidths[c];
    }
  };
  auto ruleAt = [&](qreal y, qreal width, const QColor& color) {
    // The rule lies inside the row, along its bottom: a width of 2 at y 50 covers 48 to 50.
    painter.fillRect(QRectF(topLeft.x(), y - width, m_size.width(), width), color);
  };

  QList<qreal> boundaries;  // the y of each line between two rows
  qreal y = topLeft.y();
  if (m_showHeader) {
    if (style.headerFill.isValid())
      painter.fillRect(QRectF(topLeft.x(), y, m_size.width(), d.headerHeight), style.headerFill);
    paintRow(d.header, {}, y, d.headerHeight, style.headerPadding);
    y += d.headerHeight;
    if (style.headerRuleWidth > 0) ruleAt(y, style.headerRuleWidth, style.headerRuleColor);
    boundaries << y;
  }
  for (qsizetype r = m_first; r < m_last; ++r) {
    const qreal height = heightOf(r);
    const RowPart* part = partOf(r);
    paintRow(cellsOf(r), part ? part->cut : QList<bool>{}, y, height, style.cellPadding);
    y += height;
    if (style.rowRuleWidth > 0) ruleAt(y, style.rowRuleWidth, style.rowRuleColor);
    // The last row is left out because the outer border closes the table there.
    if (r + 1 < m_last) boundaries << y;
  }

  if (style.gridWidth > 0) {
    QPen pen(style.gridColor, style.gridWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const qreal half = style.gridWidth / 2;
    const QRectF outer(topLeft, m_size);
    // A pen draws half its width on either side of the path, so the border moves in by half to
    // stay within m_size: a width of 1 insets it by 0.5.
    painter.drawRect(outer.adjusted(half, half, -half, -half));
    qreal x = topLeft.x();
    // Stops before the last column, whose right edge is the border.
    for (qsizetype c = 0; c + 1 < d.columnWidths.size(); ++c) {
      x += d.columnWidths[c];
      painter.drawLine(QPointF(x, outer.top()), QPointF(x, outer.bottom()));
    }
    for (qreal line : boundaries) painter.drawLine(QPointF(outer.left(), line), QPointF(outer.right(), line));
  }
  painter.restore();
}
