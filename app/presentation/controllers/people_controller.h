#pragma once

#include "app_export.h"
#include "presentation/frame/screen_controller.h"

// The screen controller of customers and suppliers, registered and renewed with the other screen controllers. It holds
// nothing until the screens of customers and suppliers are built; this file is then replaced by the controller itself.
class APP_EXPORT PeopleController : public ScreenController {
 public:
  using ScreenController::ScreenController;
};
