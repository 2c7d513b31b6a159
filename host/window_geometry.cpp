/*
 * Scales in floating point, so 144 dpi gives the factor 1.5 and a width of 1280 becomes 1920.
 */
#include "window_geometry.h"

namespace {
constexpr double kLogicalDpi = 96.0;
}

WindowRect scaledWindowRect(WindowPoint origin, WindowSize size, unsigned dpi) {
  const double scale = dpi / kLogicalDpi;
  return {static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale), static_cast<int>(size.width * scale),
          static_cast<int>(size.height * scale)};
}
