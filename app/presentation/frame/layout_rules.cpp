/*
 * Derives indents, tile layout and navigation style from widths alone, holding no state.
 */
#include "presentation/frame/layout_rules.h"

#include <algorithm>
#include <cmath>

double LayoutRules::containerIndent(double offered, double maxWidth) {
  // An unbounded width is infinite, and half of what it leaves over would be an infinite indent.
  if (!std::isfinite(offered) || offered <= maxWidth) return 0;
  // 1000 offered for a maximum of 620 leaves 190 on each side.
  return (offered - maxWidth) / 2;
}

double LayoutRules::sheetWidth(double available) {
  return std::min(available, kSheetMaxWidth);
}

int LayoutRules::reportTileCount(double windowWidth) {
  if (windowWidth >= 1050) return 6;
  return windowWidth >= 650 ? 3 : 2;
}

double LayoutRules::reportTileRatio(double windowWidth) {
  return windowWidth >= 650 ? 1.8 : 1.5;
}

bool LayoutRules::showsNavigationRail(double width) {
  return width >= kNavigationRailMinWidth;
}

bool LayoutRules::extendsNavigationRail(double width) {
  return width >= kExtendedRailMinWidth;
}
