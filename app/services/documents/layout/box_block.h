#pragma once

#include <QColor>
#include <QMarginsF>
#include <optional>

#include "app_export.h"
#include "services/documents/layout/block.h"

struct BoxStyle {
  QColor fill;  // invalid: no fill
  qreal borderWidth = 0;
  QColor borderColor = Qt::black;
  qreal radius = 0;
  QMarginsF padding;
  std::optional<qreal> width;   // a fixed outer width
  std::optional<qreal> height;  // a fixed outer height
  bool fillWidth = false;       // take the whole offered width
  bool centerChild = false;     // the child in the middle of the box, otherwise at its top and reading start
  Qt::LayoutDirection direction = Qt::RightToLeft;
};

// A child (or nothing) inside padding, on an optional fill with an optional border and rounded corners.
class APP_EXPORT BoxBlock : public Block {
 public:
  BoxBlock(BlockPtr child, BoxStyle style);

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter& painter, QPointF topLeft) const override;
  qreal minimumWidth() override;
  // A box of free height continues on the next page when its child splits: each part in a frame of its own.
  Split split(qreal width, qreal height, bool mustProgress) override;

 private:
  BlockPtr m_child;
  BoxStyle m_style;
};
