/*
 * Keeps one compile-time list of the screen controller types and expands it into ServiceLocator
 * calls, so that registering and renewing cover the same set. Registration hands over a factory
 * per type, and the factory passes the application object to the controller it creates. Renewal
 * runs the removal over the whole list before it registers the first type again.
 */
#include "startup/screen_controllers.h"

#include <QCoreApplication>

#include "core/service_locator.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/home/dashboard_controller.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/frame/main_controller.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/people/accounts/customer_accounts.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "presentation/settings/staff/staff_management_controller.h"
#include "presentation/shell/notifications_controller.h"

namespace {
// A screen controller is composed when it is built and follows the store's changes from then on; registering it
// builds nothing.
template <typename Controller>
Controller* newController() {
  return new Controller(QCoreApplication::instance());
}

// The folds over the comma operator run left to right, so both functions visit the types in the
// order written in ScreenControllers.
template <typename... Controllers>
struct ControllerList {
  static void registerAll() { (ServiceLocator::lazyPut<Controllers>(newController<Controllers>, true), ...); }
  static void removeAll() { (ServiceLocator::remove<Controllers>(), ...); }
};

using ScreenControllers =
    ControllerList<MainController, PeopleController, CustomerAccounts, PurchasesController, SupplierAccounts,
                   FinanceController, InventoryController, SalesController, QuotationsController, DashboardController,
                   AnalyticsController, CategoryController, WarehouseController, StaffManagementController,
                   NotificationsController>;
}  // namespace

void registerScreenControllers() {
  ScreenControllers::registerAll();
}

void renewScreenControllers() {
  // Removal comes first because a type that is still registered would keep its old registration.
  ScreenControllers::removeAll();
  ScreenControllers::registerAll();
}
