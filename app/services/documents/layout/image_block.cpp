/*
 * Scales a picture into the box that layout() stored in m_size, so paint() relies on layout()
 * having run.
 */
#include "services/documents/layout/image_block.h"

#include <QPainter>
#include <QPainterPath>

ImageBlock::ImageBlock(QImage image, QSizeF box, qreal clipRadius)
    : m_image(std::move(image)), m_box(box), m_clipRadius(clipRadius) {}

QSizeF ImageBlock::layout(qreal maxWidth) {
  m_size = QSizeF(std::min(m_box.width(), maxWidth), m_box.height());
  return m_size;
}

void ImageBlock::paint(QPainter& painter, QPointF topLeft) const {
  if (m_image.isNull()) return;
  // A 200 by 100 image in a 50 by 50 box becomes 50 by 25, and target then starts 12.5 below the
  // top.
  const QSizeF fitted = QSizeF(m_image.size()).scaled(m_size, Qt::KeepAspectRatio);
  const QRectF target(topLeft + QPointF((m_size.width() - fitted.width()) / 2, (m_size.height() - fitted.height()) / 2),
                      fitted);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (m_clipRadius > 0) {
    QPainterPath clip;
    clip.addRoundedRect(target, m_clipRadius, m_clipRadius);
    painter.setClipPath(clip, Qt::IntersectClip);
  }
  painter.drawImage(target, m_image);
  painter.restore();
}
