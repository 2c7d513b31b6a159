#include "services/documents/layout/table_block.h"

#include <QPainter>
#include <cmath>

struct TableBlock::Data {
  QList<TableColumn> columns;
  TableRow header;
  QList<TableRow> rows;
  TableStyle style;
  // Measured for `width`: shared by every page part of the table.
  qreal width = -1;
  QList<qreal> columnWidths;
  qreal headerHeight = 0;
  QList<qreal> rowHeights;
};

TableBlock::TableBlock(QList<TableColumn> columns, TableRow header, QList<TableRow> rows, TableStyle style)
    : m_data(std::make_shared<Data>()) {
  m_data->columns = std::move(columns);
  m_data->header = std::move(header);
  m_data->rows = std::move(rows);
  m_data->style = std::move(style);
  m_last = m_data->rows.size();
  m_showHeader = !m_data->header.isEmpty();
}

TableBlock::TableBlock(std::shared_ptr<Data> data, qsizetype first, qsizetype last, bool showHeader, bool clipped)
    : m_data(std::move(data)), m_first(first), m_last(last), m_showHeader(showHeader), m_clipped(clipped) {}

namespace {
qreal horizontal(const QMarginsF& margins) {
  return margins.left() + margins.right();
}
qreal vertical(const QMarginsF& margins) {
  return margins.top() + margins.bottom();
}

qreal measureRow(const TableRow& row, const QList<qreal>& widths, const QMarginsF& padding) {
  qreal height = 0;
  for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c) {
    if (row[c]) height = std::max(height, row[c]->layout(std::max<qreal>(widths[c] - horizontal(padding), 0)).height());
  }
  return height + vertical(padding);
}
}  // namespace

void TableBlock::measure(qreal width) {
  Data& d = *m_data;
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
  const qreal leftover = width - used;
  if (flexTotal > 0) {
    for (qsizetype c = 0; c < count; ++c) {
      if (d.columns[c].sizing == TableColumn::Sizing::Flex)
        d.columnWidths[c] = std::max<qreal>(leftover, 0) * d.columns[c].value / flexTotal;
    }
  } else if (widestTotal > 0) {
    // Widest columns alone fill the width, or shrink into it, keeping their proportions.
    const qreal scale = (widestTotal + leftover) / widestTotal;
    for (qsizetype c = 0; c < count; ++c) {
      if (d.columns[c].sizing == TableColumn::Sizing::Widest) d.columnWidths[c] = std::max<qreal>(widest[c] * scale, 0);
    }
  }

  d.headerHeight = d.header.isEmpty() ? 0 : measureRow(d.header, d.columnWidths, d.style.headerPadding);
  d.rowHeights.clear();
  d.rowHeights.reserve(d.rows.size());
  for (const TableRow& row : d.rows) d.rowHeights.append(measureRow(row, d.columnWidths, d.style.cellPadding));
}

QSizeF TableBlock::layout(qreal maxWidth) {
  const qreal width = std::isfinite(maxWidth) ? maxWidth : 0;
  measure(width);
  qreal height = m_showHeader ? m_data->headerHeight : 0;
  for (qsizetype r = m_first; r < m_last; ++r) height += m_data->rowHeights[r];
  m_size = QSizeF(width, height);
  return m_size;
}

Block::Split TableBlock::split(qreal width, qreal height, bool mustProgress) {
  measure(width);
  const Data& d = *m_data;
  qreal used = m_showHeader ? d.headerHeight : 0;
  qsizetype end = m_first;
  while (end < m_last && used + d.rowHeights[end] <= height) used += d.rowHeights[end++];
  // A header standing alone at the foot of a page helps nobody: the head needs at least one row.
  const bool clipped = end == m_first;
  if (clipped) {
    if (!mustProgress || m_first == m_last) return {};
    end = m_first + 1;
  }
  Split result;
  result.head = std::shared_ptr<TableBlock>(new TableBlock(m_data, m_first, end, m_showHeader, clipped));
  if (end < m_last)
    result.tail =
        std::shared_ptr<TableBlock>(new TableBlock(m_data, end, m_last, !d.header.isEmpty() && d.style.repeatHeader));
  return result;
}

void TableBlock::paint(QPainter& painter, QPointF topLeft) const {
  const Data& d = *m_data;
  const TableStyle& style = d.style;
  painter.save();
  auto paintRow = [&](const TableRow& row, qreal y, qreal height, const QMarginsF& padding) {
    qreal x = topLeft.x();
    for (qsizetype c = 0; c < d.columnWidths.size(); ++c) {
      if (c < row.size() && row[c]) {
        const Block& cell = *row[c];
        const qreal inner = d.columnWidths[c] - horizontal(padding);
        const qreal room = m_clipped ? 0 : height - vertical(padding) - cell.size().height();
        const QPointF at(x + padding.left() + (inner - cell.size().width()) / 2, y + padding.top() + room / 2);
        cell.paint(painter, at);
      }
      x += d.columnWidths[c];
    }
  };
  auto ruleAt = [&](qreal y, qreal width, const QColor& color) {
    painter.fillRect(QRectF(topLeft.x(), y - width, m_size.width(), width), color);
  };

  QList<qreal> boundaries;  // the y of each line between two rows
  qreal y = topLeft.y();
  if (m_showHeader) {
    if (style.headerFill.isValid())
      painter.fillRect(QRectF(topLeft.x(), y, m_size.width(), d.headerHeight), style.headerFill);
    paintRow(d.header, y, d.headerHeight, style.headerPadding);
    y += d.headerHeight;
    if (style.headerRuleWidth > 0) ruleAt(y, style.headerRuleWidth, style.headerRuleColor);
    boundaries << y;
  }
  for (qsizetype r = m_first; r < m_last; ++r) {
    const qreal height = d.rowHeights[r];
    paintRow(d.rows[r], y, height, style.cellPadding);
    y += height;
    if (style.rowRuleWidth > 0) ruleAt(y, style.rowRuleWidth, style.rowRuleColor);
    if (r + 1 < m_last) boundaries << y;
  }

  if (style.gridWidth > 0) {
    QPen pen(style.gridColor, style.gridWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const qreal half = style.gridWidth / 2;
    const QRectF outer(topLeft, m_size);
    painter.drawRect(outer.adjusted(half, half, -half, -half));
    qreal x = topLeft.x();
    for (qsizetype c = 0; c + 1 < d.columnWidths.size(); ++c) {
      x += d.columnWidths[c];
      painter.drawLine(QPointF(x, outer.top()), QPointF(x, outer.bottom()));
    }
    for (qreal line : boundaries) painter.drawLine(QPointF(outer.left(), line), QPointF(outer.right(), line));
  }
  painter.restore();
}
