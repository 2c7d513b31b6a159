/*
 * Draws a straight line as a filled bar or, when dashed, with a pen. The factories fix the fields
 * that do not apply to their orientation, layout() turns them into m_size, and paint() draws
 * inside that size.
 */
#include "services/documents/layout/rule_block.h"

#include <QPainter>
#include <cmath>

BlockPtr RuleBlock::horizontal(qreal thickness, QColor color, bool dashed, qreal band) {
  return std::make_shared<RuleBlock>(Qt::Horizontal, thickness, 0, color, dashed, band);
}

BlockPtr RuleBlock::vertical(qreal thickness, qreal length, QColor color) {
  return std::make_shared<RuleBlock>(Qt::Vertical, thickness, length, color, false, 0);
}

RuleBlock::RuleBlock(Qt::Orientation orientation, qreal thickness, qreal length, QColor color, bool dashed, qreal band)
    : m_orientation(orientation),
      m_thickness(thickness),
      m_length(length),
      m_color(color),
      m_dashed(dashed),
      m_band(band) {}

QSizeF RuleBlock::layout(qreal maxWidth) {
  // A vertical rule ignores the offered width. A horizontal one takes all of it, or 0 when it is
  // infinite, so that no infinite size reaches the parent.
  if (m_orientation == Qt::Vertical)
    m_size = QSizeF(m_thickness, m_length);
  else
    m_size = QSizeF(std::isfinite(maxWidth) ? maxWidth : 0, std::max(m_thickness, m_band));
  return m_size;
}

void RuleBlock::paint(QPainter& painter, QPointF topLeft) const {
  painter.save();
  if (m_dashed) {
    QPen pen(m_color, m_thickness, Qt::CustomDashLine, Qt::FlatCap);
    // Dash lengths count in pen widths: a thickness of 2 draws 6 points and skips 4. The flat cap
    // keeps dashes from growing into the gaps.
    pen.setDashPattern({3, 2});
    painter.setPen(pen);
    const qreal y = topLeft.y() + m_size.height() / 2;
    painter.drawLine(QPointF(topLeft.x(), y), QPointF(topLeft.x() + m_size.width(), y));
  } else {
    QRectF bar(topLeft, m_size);
    // A thickness of 1 in a band of 9 puts the bar 4 below the top.
    if (m_orientation == Qt::Horizontal)
      bar = QRectF(topLeft.x(), topLeft.y() + (m_size.height() - m_thickness) / 2, m_size.width(), m_thickness);
    painter.fillRect(bar, m_color);
  }
  painter.restore();
}
