#pragma once

#include <QList>

#include "app_export.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/block_alignment.h"

struct ColumnOptions {
  CrossAlign cross = CrossAlign::Start;
  qreal spacing = 0;
  bool fitContent = false;  // as wide as the widest child instead of the whole offered width
  Qt::LayoutDirection direction = Qt::RightToLeft;
};

// Children one below the other; a right-to-left column's start edge is its right edge. Across pages it continues
// on the next page with the children that did not fit.
class APP_EXPORT ColumnBlock : public Block {
 public:
  explicit ColumnBlock(QList<BlockPtr> children, ColumnOptions options = {});

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter& painter, QPointF topLeft) const override;
  // Breaks between children, or inside the first child that does not fit when it splits itself.
  Split split(qreal width, qreal height, bool mustProgress) override;

 private:
  QList<BlockPtr> m_children;
  ColumnOptions m_options;
};
