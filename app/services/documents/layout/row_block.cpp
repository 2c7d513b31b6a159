/*
 * Places children next to each other and shares out the width between them. layout() measures the
 * children without flex first, hands what is left to flexShares(), and records each child's place
 * in m_slots. paint() rebuilds the positions from m_slots, m_size and the children's own sizes, so
 * it needs a layout() before it.
 */
#include "services/documents/layout/row_block.h"

#include <cmath>

RowBlock::RowBlock(QList<RowItem> items, RowOptions options) : m_items(std::move(items)), m_options(options) {}

// Holding one child at its minimum leaves less for the others, so the passes repeat until no
// further child drops below its own. With a width of 100, two children of flex 1 and minimums of
// 70 and 0, the first is held at 70 and the second gets 30.
QList<qreal> RowBlock::flexShares(qreal width, int flexTotal) const {
  QList<qreal> shares(m_items.size(), 0);
  QList<bool> held(m_items.size(), false);  // at its minimum
  qreal open = width;
  int openFlex = flexTotal;
  for (bool changed = true; changed && openFlex > 0;) {
    changed = false;
    for (int i = 0; i < m_items.size(); ++i) {
      if (m_items[i].flex <= 0 || held[i] || open * m_items[i].flex / openFlex >= m_items[i].minWidth) continue;
      held[i] = true;
      shares[i] = m_items[i].minWidth;
      open -= m_items[i].minWidth;
      openFlex -= m_items[i].flex;
      changed = true;
    }
  }
  if (open >= 0) {
    for (int i = 0; i < m_items.size(); ++i) {
      // The division is sound because a child not held still has its flex counted in openFlex.
      if (m_items[i].flex > 0 && !held[i]) shares[i] = open * m_items[i].flex / openFlex;
    }
    return shares;
  }
  // The minimums do not fit together: each child falls short of its minimum by the same proportion.
  qreal minimums = 0;
  for (const RowItem& item : m_items) minimums += item.flex > 0 ? item.minWidth : 0;
  for (int i = 0; i < m_items.size(); ++i) {
    // A width of 100 for minimums of 90 and 60 gives 60 and 40. The sum is above zero here, since
    // only positive minimums can take open below zero.
    if (m_items[i].flex > 0) shares[i] = width * m_items[i].minWidth / minimums;
  }
  return shares;
}

QSizeF RowBlock::layout(qreal maxWidth) {
  const qreal spacing = m_options.spacing * std::max<qsizetype>(m_items.size() - 1, 0);
  m_slots = QList<qreal>(m_items.size(), 0);
  qreal used = spacing;
  int flexTotal = 0;
  qreal height = 0;
  for (int i = 0; i < m_items.size(); ++i) flexTotal += std::max(m_items[i].flex, 0);
  for (const bool yielding : {false, true}) {
    for (int i = 0; i < m_items.size(); ++i) {
      if (m_items[i].flex > 0 || m_items[i].yields != yielding) continue;
      // Each child is offered only what the earlier ones left, never less than 0.
      const QSizeF size = m_items[i].block->layout(std::max<qreal>(maxWidth - used, 0));
      m_slots[i] = size.width();
      used += size.width();
      height = std::max(height, size.height());
    }
  }
  // An infinite width cannot be shared out, so flexible children then take their natural width and
  // the row is as wide as its content.
  const bool bounded = std::isfinite(maxWidth);
  const QList<qreal> shares = flexShares(bounded ? std::max<qreal>(maxWidth - used, 0) : 0, flexTotal);
  for (int i = 0; i < m_items.size(); ++i) {
    if (m_items[i].flex <= 0) continue;
    const QSizeF size = m_items[i].block->layout(bounded ? shares[i] : maxWidth);
    m_slots[i] = bounded ? shares[i] : size.width();
    used += m_slots[i];
    height = std::max(height, size.height());
  }
  m_size = QSizeF(bounded ? maxWidth : used, height);
  return m_size;
}

void RowBlock::paint(QPainter& painter, QPointF topLeft) const {
  qreal content = m_options.spacing * std::max<qsizetype>(m_items.size() - 1, 0);
  for (qreal slot : m_slots) content += slot;
  const qreal room = std::max<qreal>(m_size.width() - content, 0);
  qreal lead = 0;
  qreal gap = m_options.spacing;
  const qsizetype count = m_items.size();
  switch (m_options.main) {
    case MainAlign::Start:
      break;
    case MainAlign::End:
      lead = room;
      break;
    case MainAlign::Center:
      lead = room / 2;
      break;
    case MainAlign::SpaceBetween:
      // A single child has no gap to widen, and count - 1 would divide by zero.
      if (count > 1)
        gap += room / (count - 1);
      else
        lead = 0;
      break;
    case MainAlign::SpaceEvenly:
      // The room is cut into one more piece than there are children: 40 points for 3 children puts
      // 10 before, between and after them.
      lead = room / (count + 1);
      gap += lead;
      break;
  }
  const bool rightToLeft = m_options.direction == Qt::RightToLeft;
  qreal along = lead;
  for (int i = 0; i < count; ++i) {
    const Block& child = *m_items[i].block;
    // Mirrors the position: in a row 200 wide, a first place of 50 with no lead starts at 150.
    const qreal x = rightToLeft ? m_size.width() - along - m_slots[i] : along;
    // A child narrower than its place stands at the place's reading start.
    const qreal inset = rightToLeft ? m_slots[i] - child.size().width() : 0;
    const qreal y = crossOffset(m_options.cross, m_size.height(), child.size().height());
    child.paint(painter, topLeft + QPointF(x + inset, y));
    along += m_slots[i] + gap;
  }
}
