#pragma once

#include "app_export.h"

// The screen controllers, registered lazily and re-creatable in this order: MainController, PeopleController,
// CustomerAccounts (the open customer accounts), PurchasesController, SupplierAccounts (the open supplier accounts),
// FinanceController, InventoryController, SalesController, DashboardController, CategoryController,
// WarehouseController. A controller lives from its first lookup until the restart renews it; no screen or route owns
// it. A screen controller follows the local store's changes (StoreChanges) from when it is built; a change never
// builds one.
APP_EXPORT void registerScreenControllers();

// Deletes each one that was built (its close step runs) and registers them all again: the next lookup builds a
// fresh instance.
APP_EXPORT void renewScreenControllers();
