#pragma once

#include <QList>

#include "app_export.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/block_alignment.h"

struct RowItem {
  BlockPtr block;
  int flex = 0;        // above 0: the child shares the width left by the others in proportion to its flex
  qreal minWidth = 0;  // a flexible child's share does not fall below this while the other flexible ones can give way
  // A child of no flex that gives way: laid out after the other children of no flex, in the width they leave, so a
  // long text wraps in its own place instead of squeezing its neighbours.
  bool yields = false;
};

struct RowOptions {
  MainAlign main = MainAlign::Start;
  CrossAlign cross = CrossAlign::Center;
  qreal spacing = 0;
  Qt::LayoutDirection direction = Qt::RightToLeft;
};

// Children side by side across the offered width; in a right-to-left row the first child stands at the right edge.
class APP_EXPORT RowBlock : public Block {
 public:
  explicit RowBlock(QList<RowItem> items, RowOptions options = {});

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter& painter, QPointF topLeft) const override;

 private:
  QList<RowItem> m_items;
  RowOptions m_options;
  QList<qreal> m_slots;  // the width each child's place takes

  // Each flexible child's width out of `width`: its flex share, or its minimum where the share is smaller.
  QList<qreal> flexShares(qreal width, int flexTotal) const;
};
