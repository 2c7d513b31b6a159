#pragma once

#include "app_export.h"
#include "core/service_locator.h"
#include "services/repository/local_repository.h"

// The screen controllers, registered lazily and re-creatable, in this order:
// - MainController (the main view's tabs);
// - PeopleController, CustomerAccounts (the open customer accounts);
// - PurchasesController, SupplierAccounts (the open supplier accounts);
// - FinanceController, InventoryController;
// - SalesController, QuotationsController;
// - DashboardController, AnalyticsController;
// - CategoryController, WarehouseController;
// - StaffManagementController, NotificationsController.
// Each is built by its composing constructor (startup/compose_<feature>.cpp) at its first look-up and lives until
// the restart renews it; no screen or route owns it. A screen controller follows the local store's changes
// (StoreChanges) from when it is built; a change never builds one.
APP_EXPORT void registerScreenControllers();

// Deletes each one that was built (its close step runs) and registers them all again: the next lookup builds a
// fresh instance.
APP_EXPORT void renewScreenControllers();

// A screen controller as the screens take it: built over the local repository, so none while no store is open (the
// screen then shows its empty state).
template <typename Controller>
Controller* screenController() {
  return ServiceLocator::isRegistered<LocalRepository>() ? ServiceLocator::findIfRegistered<Controller>() : nullptr;
}
