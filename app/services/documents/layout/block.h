#pragma once

#include <QPointF>
#include <QSizeF>
#include <memory>

#include "app_export.h"

class QPainter;
class Block;
using BlockPtr = std::shared_ptr<Block>;

// One piece of a document page, measured in points. A parent lays a block out for the width it offers, then paints
// it where it placed it; the block keeps its laid-out size until it is laid out again.
class APP_EXPORT Block {
 public:
  virtual ~Block() = default;

  // Lays the block out within `maxWidth` (which may be infinite when a parent asks for the natural width) and returns
  // the size it takes, never wider than `maxWidth`.
  virtual QSizeF layout(qreal maxWidth) = 0;
  virtual void paint(QPainter& painter, QPointF topLeft) const = 0;

  // Page flow: a block that does not fit in `height` may hand back the part that does and the rest. An empty head
  // means it cannot split there. `mustProgress` is set at the top of a fresh page, where the head may not be empty.
  struct Split {
    BlockPtr head;
    BlockPtr tail;
  };
  virtual Split split(qreal width, qreal height, bool mustProgress);

  // The narrowest width the block can be laid out in without overflowing or going below a smallest size; a parent
  // that shares width may give it more. It may lay the block out; lay it out again before painting.
  virtual qreal minimumWidth() { return 0; }

  // Flexible gaps share the height left on a page; every other block has no flex.
  virtual int flex() const { return 0; }

  QSizeF size() const { return m_size; }

 protected:
  QSizeF m_size;
};
