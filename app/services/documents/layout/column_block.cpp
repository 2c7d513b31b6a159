/*
 * Stacks children vertically, stores the total size and places each child across the width by
 * alignment and reading direction. Painting uses the sizes from the last layout. Splitting
 * measures the children again and deals them out to two new columns, which share the child blocks
 * and need their own layout before painting.
 */
#include "services/documents/layout/column_block.h"

#include <cmath>

ColumnBlock::ColumnBlock(QList<BlockPtr> children, ColumnOptions options)
    : m_children(std::move(children)), m_options(options) {}

QSizeF ColumnBlock::layout(qreal maxWidth) {
  // Three children with spacing 4 have two gaps, 8 in all; the clamp keeps an empty column from
  // getting a negative height.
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
    // The offset counts from the start edge and is mirrored for right-to-left: a child of 50 at
    // End in 200 has offset 150 and x 0.
    const qreal offset = crossOffset(m_options.cross, m_size.width(), child->size().width());
    const qreal x = rightToLeft ? m_size.width() - offset - child->size().width() : offset;
    child->paint(painter, topLeft + QPointF(x, y));
    y += child->size().height() + m_options.spacing;
  }
}

Block::Split ColumnBlock::split(qreal width, qreal height, bool mustProgress) {
  qreal used = 0;
  for (qsizetype i = 0; i < m_children.size(); ++i) {
    const BlockPtr& child = m_children[i];
    const qreal gap = i > 0 ? m_options.spacing : 0;
    const qreal childHeight = child->layout(width).height();
    if (used + gap + childHeight <= height) {
      used += gap + childHeight;
      continue;
    }
    // Only the first child can be forced to progress, since later ones already have children
    // before them to fill the head. With height 100, spacing 10 and three children of 40, two use
    // 90 and the third is offered 0.
    const Split inner = child->split(width, std::max<qreal>(height - used - gap, 0), mustProgress && i == 0);
    QList<BlockPtr> head = m_children.mid(0, i);
    QList<BlockPtr> tail = m_children.mid(i + 1);
    if (inner.head) {
      head << inner.head;
      if (inner.tail) tail.prepend(inner.tail);
    } else {
      // Nothing fits, so the caller decides what happens to the whole column.
      if (i == 0) return {};
      tail.prepend(child);
    }
    Split result{std::make_shared<ColumnBlock>(head, m_options)};
    if (!tail.isEmpty()) result.tail = std::make_shared<ColumnBlock>(tail, m_options);
    return result;
  }
  return {std::make_shared<ColumnBlock>(m_children, m_options)};
}
