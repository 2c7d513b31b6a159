#pragma once

#include "app_export.h"
#include "presentation/controllers/screen_controller.h"

// The screen controller of the point of sale, registered and renewed with the other screen controllers. It holds
// nothing until the screens of the point of sale are built; this file is then replaced by the controller itself.
class APP_EXPORT SalesController : public ScreenController {
 public:
  SalesController(SyncService* sync, RealtimeService* realtime, QObject* parent = nullptr)
      : ScreenController(sync, realtime, parent) {
    reloadOn({QStringLiteral("persons")}, [this] { loadCustomers(); });
  }

  // Reloads the customer list the point of sale offers; nothing to reload while the point of sale is not built.
  void loadCustomers() {}
};
