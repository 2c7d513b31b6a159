#pragma once

#include "app_export.h"

// After a pull changed the cache, the screen controllers that are registered reload what they show. Each is found
// by its class name (the engine sits below the screens and may not depend on them), and each reload is one of its
// invokable methods, started and not waited for, in this order:
//   InventoryController      fetchProducts
//   WarehouseController      loadSelectedWarehouseStocks
//   PeopleController         fetchPeople
//   PurchasesController      fetchPurchases
//   FinanceController        fetchData
//   DashboardController      fetchStats
//   CategoryController       fetchCategories
//   ItemMovementsController  loadMovements
// A controller that is not registered is skipped; a reload that fails at once (or that the controller lacks) is
// logged and the next one still starts.
namespace ControllerReloads {

APP_EXPORT void startAll();

}  // namespace ControllerReloads
