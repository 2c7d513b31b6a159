#pragma once

#include <QMarginsF>
#include <QSizeF>

#include "app_export.h"

// A page's size and margins in points. A roll page has a fixed width and no fixed height: it is as tall as its
// content plus its margins.
struct APP_EXPORT PageFormat {
  QSizeF size;
  QMarginsF margins;
  bool isRoll = false;

  static PageFormat a4(qreal margin = 16);
  static PageFormat a5(qreal margin = 16);
  // 80 selects the 72 mm printable width of an 80 mm roll; any other paper size the 48 mm width of a 58 mm roll.
  static PageFormat roll(int paperMillimetres, qreal verticalMargin = 6);

  qreal contentWidth() const { return size.width() - margins.left() - margins.right(); }
};
