#include "services/documents/layout/column_block.h"

#include <cmath>

ColumnBlock::ColumnBlock(QList<BlockPtr> children, ColumnOptions options)
    : m_children(std::move(children)), m_options(options) {}

QSizeF ColumnBlock::layout(qreal maxWidth) {
  qreal height = m_options.spacing * std::max<qsizetype>(m_children.size() - 1, 0);
  qreal widest = 0;
  for (const BlockPtr& child : m_children) {
    const QSizeF size = child->layout(maxWidth);
    height += size.height();
    widest = std::max(widest, size.width());
  }
  m_size = QSizeF(m_options.fitContent || !std::isfinite(maxWidth) ? widest : maxWidth, height);
  return m_size;
}

void ColumnBlock::paint(QPainter& painter, QPointF topLeft) const {
  const bool rightToLeft = m_options.direction == Qt::RightToLeft;
  qreal y = 0;
  for (const BlockPtr& child : m_children) {
    const qreal offset = crossOffset(m_options.cross, m_size.width(), child->size().width());
    const qreal x = rightToLeft ? m_size.width() - offset - child->size().width() : offset;
    child->paint(painter, topLeft + QPointF(x, y));
    y += child->size().height() + m_options.spacing;
  }
}
