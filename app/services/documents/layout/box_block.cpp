/*
 * Wraps one optional child in padding, fill and border. Layout subtracts the padding from the
 * offered width, sizes the child in what remains and derives the outer size from the result.
 * Painting relies on that stored size and the child's own, so layout must run first. Splitting
 * delegates to the child and wraps each part in a new box of the same style.
 */
#include "services/documents/layout/box_block.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

BoxBlock::BoxBlock(BlockPtr child, BoxStyle style) : m_child(std::move(child)), m_style(std::move(style)) {}

QSizeF BoxBlock::layout(qreal maxWidth) {
  const QMarginsF& pad = m_style.padding;
  // An infinite width cannot be filled, so such a box shrinks to its child instead.
  const bool stretch = m_style.fillWidth && std::isfinite(maxWidth);
  const qreal outerLimit = m_style.width ? *m_style.width : maxWidth;
  // Offered 200 with 10 of padding on each side, the child gets 180; the clamp keeps padding wider
  // than the box from giving a negative width.
  const QSizeF child = m_child ? m_child->layout(std::max<qreal>(outerLimit - pad.left() - pad.right(), 0)) : QSizeF();
  const qreal width = m_style.width ? *m_style.width
                      : stretch     ? maxWidth
                                    : std::min(child.width() + pad.left() + pad.right(), maxWidth);
  const qreal height = m_style.height ? *m_style.height : child.height() + pad.top() + pad.bottom();
  m_size = QSizeF(width, height);
  return m_size;
}

qreal BoxBlock::minimumWidth() {
  if (m_style.width) return *m_style.width;
  return (m_child ? m_child->minimumWidth() : 0) + m_style.padding.left() + m_style.padding.right();
}

Block::Split BoxBlock::split(qreal width, qreal height, bool mustProgress) {
  // A fixed height would be repeated in full by each part, so such a box stays whole.
  if (!m_child || m_style.height) return {};
  const QMarginsF& pad = m_style.padding;
  const qreal outer = m_style.width ? *m_style.width : width;
  // Vertical padding is taken off first because each part carries its own top and bottom padding.
  const Split inner = m_child->split(std::max<qreal>(outer - pad.left() - pad.right(), 0),
                                     std::max<qreal>(height - pad.top() - pad.bottom(), 0), mustProgress);
  if (!inner.head) return {};
  // The new boxes have no size yet; the caller lays them out before painting.
  Split result{std::make_shared<BoxBlock>(inner.head, m_style)};
  if (inner.tail) result.tail = std::make_shared<BoxBlock>(inner.tail, m_style);
  return result;
}

void BoxBlock::paint(QPainter& painter, QPointF topLeft) const {
  const QRectF outer(topLeft, m_size);
  if (m_style.fill.isValid() || m_style.borderWidth > 0) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn inside the box, so a bordered box takes no more room than an unbordered one.
    const qreal half = m_style.borderWidth / 2;
    QPainterPath path;
    // A border of 2 runs along a path inset by 1, so its stroke covers the outermost 2 points.
    path.addRoundedRect(outer.adjusted(half, half, -half, -half), m_style.radius, m_style.radius);
    if (m_style.fill.isValid()) painter.fillPath(path, m_style.fill);
    if (m_style.borderWidth > 0) {
      QPen pen(m_style.borderColor, m_style.borderWidth);
      // Keeps the corners sharp when the radius is 0.
      pen.setJoinStyle(Qt::MiterJoin);
      painter.strokePath(path, pen);
    }
    painter.restore();
  }
  if (!m_child) return;
  const QMarginsF& pad = m_style.padding;
  const QRectF inner = outer.marginsRemoved(pad);
  const QSizeF child = m_child->size();
  qreal x = m_style.direction == Qt::RightToLeft ? inner.right() - child.width() : inner.left();
  qreal y = inner.top();
  if (m_style.centerChild) {
    x = inner.left() + (inner.width() - child.width()) / 2;
    y = inner.top() + (inner.height() - child.height()) / 2;
  }
  // The saved state stops the clip from reaching blocks painted later, and intersecting respects a
  // clip already set by the caller.
  painter.save();
  // A fixed-size box keeps what does not fit inside itself.
  if (m_style.width || m_style.height) painter.setClipRect(outer, Qt::IntersectClip);
  m_child->paint(painter, QPointF(x, y));
  painter.restore();
}
