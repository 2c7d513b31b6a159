/*
 * Builds the page sizes in points, with even margins on sheets and narrow sides on rolls.
 */
#include "services/documents/layout/page_format.h"

namespace {
constexpr qreal kPointsPerMillimetre = 72.0 / 25.4;
}  // namespace

PageFormat PageFormat::a4(qreal margin) {
  return {QSizeF(595.28, 841.89), QMarginsF(margin, margin, margin, margin), false};
}

PageFormat PageFormat::a5(qreal margin) {
  return {QSizeF(419.53, 595.28), QMarginsF(margin, margin, margin, margin), false};
}

PageFormat PageFormat::roll(int paperMillimetres, qreal verticalMargin) {
  const bool wide = paperMillimetres == 80;
  // 72 mm gives about 204.1 points and 48 mm about 136.1.
  const qreal width = (wide ? 72 : 48) * kPointsPerMillimetre;
  const qreal side = wide ? 4 : 2;
  // The height stays 0 because the content decides it.
  return {QSizeF(width, 0), QMarginsF(side, verticalMargin, side, verticalMargin), true};
}
