#pragma once

#include <QColor>

#include "app_export.h"
#include "services/documents/layout/block.h"

// A line: horizontal across the offered width (centred in a band when one is given) or vertical of a fixed length.
class APP_EXPORT RuleBlock : public Block {
 public:
  static BlockPtr horizontal(qreal thickness, QColor color = Qt::black, bool dashed = false, qreal band = 0);
  static BlockPtr vertical(qreal thickness, qreal length, QColor color = Qt::black);

  RuleBlock(Qt::Orientation orientation, qreal thickness, qreal length, QColor color, bool dashed, qreal band);

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter& painter, QPointF topLeft) const override;

 private:
  Qt::Orientation m_orientation;
  qreal m_thickness;
  qreal m_length;
  QColor m_color;
  bool m_dashed;
  qreal m_band;
};
