#pragma once

#include <QImage>

#include "app_export.h"
#include "services/documents/layout/block.h"

// A picture fitted inside a fixed box without distortion (contained and centred), clipped to rounded corners.
class APP_EXPORT ImageBlock : public Block {
 public:
  ImageBlock(QImage image, QSizeF box, qreal clipRadius = 0);

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter& painter, QPointF topLeft) const override;

 private:
  QImage m_image;
  QSizeF m_box;
  qreal m_clipRadius;
};
