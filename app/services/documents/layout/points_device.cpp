/*
 * Supplies one shared device that answers metric queries for text layout and is never painted on.
 */
#include "services/documents/layout/points_device.h"

#include <QPaintDevice>

namespace {
class PointsDevice : public QPaintDevice {
 public:
  // Measuring text asks for metrics only, so no engine is needed.
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 72;
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return 100000;
    }
  }
};
}  // namespace

QPaintDevice* pointsDevice() {
  // Built on the first call; C++ makes that initialisation thread-safe.
  static PointsDevice device;
  return &device;
}
