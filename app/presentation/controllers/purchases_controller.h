#pragma once

#include "app_export.h"
#include "presentation/frame/screen_controller.h"

// The screen controller of purchases, registered and renewed with the other screen controllers. It holds nothing
// until the screens of purchases are built; this file is then replaced by the controller itself.
class APP_EXPORT PurchasesController : public ScreenController {
 public:
  using ScreenController::ScreenController;
};
