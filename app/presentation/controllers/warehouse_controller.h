#pragma once

#include "app_export.h"
#include "presentation/frame/screen_controller.h"

// The screen controller of the warehouses, registered and renewed with the other screen controllers. It holds nothing
// until the screens of the warehouses are built; this file is then replaced by the controller itself.
class APP_EXPORT WarehouseController : public ScreenController {
 public:
  using ScreenController::ScreenController;
};
