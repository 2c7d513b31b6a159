#include "presentation/controllers/screen_controllers.h"

#include <QCoreApplication>
#include <type_traits>

#include "core/service_locator.h"
#include "presentation/dashboard/analytics_controller.h"
#include "presentation/dashboard/dashboard_controller.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/frame/main_controller.h"
#include "presentation/inventory/category_controller.h"
#include "presentation/inventory/inventory_controller.h"
#include "presentation/inventory/warehouse_controller.h"
#include "presentation/people/customer_accounts.h"
#include "presentation/people/people_controller.h"
#include "presentation/purchases/purchases_controller.h"
#include "presentation/purchases/supplier_accounts.h"
#include "presentation/sales/quotations_controller.h"
#include "presentation/sales/sales_controller.h"
#include "presentation/settings/staff_management_controller.h"
#include "presentation/shell/notifications_controller.h"
#include "services/realtime/realtime_service.h"
#include "services/sync/sync_service.h"

namespace {
// A screen controller gets its services when it is built (one that takes only its parent resolves them once in its
// constructor), so it reloads on the sync engine's and the realtime feed's signals from then on; registering it
// builds nothing.
template <typename Controller>
Controller* buildController() {
  QCoreApplication* application = QCoreApplication::instance();
  if constexpr (std::is_constructible_v<Controller, QObject*>)
    return new Controller(application);
  else
    return new Controller(ServiceLocator::findIfRegistered<SyncService>(),
                          ServiceLocator::findIfRegistered<RealtimeService>(), application);
}

// The controllers that move a neighbour directly, which their own folders may not know, are wired here.
template <typename Controller>
Controller* newController() {
  Controller* controller = buildController<Controller>();
  if constexpr (std::is_same_v<Controller, SalesController>)
    QObject::connect(controller, &SalesController::customerAccountWritten, controller, [](const QString& customerId) {
      if (auto* accounts = ServiceLocator::findIfBuilt<CustomerAccounts>()) accounts->reload(customerId);
    });
  return controller;
}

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
  ScreenControllers::removeAll();
  ScreenControllers::registerAll();
}
