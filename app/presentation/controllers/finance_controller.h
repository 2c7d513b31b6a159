#pragma once

#include "app_export.h"
#include "presentation/frame/screen_controller.h"

// The screen controller of the vault and expenses, registered and renewed with the other screen controllers. It holds
// nothing until the screens of the vault and expenses are built; this file is then replaced by the controller itself.
class APP_EXPORT FinanceController : public ScreenController {
 public:
  using ScreenController::ScreenController;
};
