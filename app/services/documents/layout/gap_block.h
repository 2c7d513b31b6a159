#pragma once

#include "app_export.h"
#include "services/documents/layout/block.h"

// Empty room: a fixed width (in a row) and height (in a column), or, with a flex, a share of the height left on
// the page it lands on.
class APP_EXPORT GapBlock : public Block {
 public:
  GapBlock(qreal width, qreal height);
  static BlockPtr vertical(qreal height);
  static BlockPtr horizontal(qreal width);
  static BlockPtr flexible(int flex = 1);

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter&, QPointF) const override {}
  int flex() const override { return m_flex; }

 private:
  qreal m_width;
  qreal m_height;
  int m_flex = 0;
};
