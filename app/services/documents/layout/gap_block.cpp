/*
 * Reserves room without painting, either as a fixed size or as a weight reported through flex().
 */
#include "services/documents/layout/gap_block.h"

#include <algorithm>

GapBlock::GapBlock(qreal width, qreal height) : m_width(width), m_height(height) {}

BlockPtr GapBlock::vertical(qreal height) {
  return std::make_shared<GapBlock>(0, height);
}

BlockPtr GapBlock::horizontal(qreal width) {
  return std::make_shared<GapBlock>(width, 0);
}

BlockPtr GapBlock::flexible(int flex) {
  auto gap = std::make_shared<GapBlock>(0, 0);
  // Fixed gaps keep a flex of 0, so 1 is the floor here.
  gap->m_flex = std::max(flex, 1);
  return gap;
}

QSizeF GapBlock::layout(qreal maxWidth) {
  m_size = QSizeF(std::min(m_width, maxWidth), m_height);
  return m_size;
}
