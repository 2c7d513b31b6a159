#include "presentation/controllers/screen_controllers.h"

#include <QCoreApplication>

#include "core/service_locator.h"
#include "presentation/controllers/category_controller.h"
#include "presentation/controllers/dashboard_controller.h"
#include "presentation/controllers/finance_controller.h"
#include "presentation/controllers/inventory_controller.h"
#include "presentation/controllers/main_controller.h"
#include "presentation/controllers/people_controller.h"
#include "presentation/controllers/purchases_controller.h"
#include "presentation/controllers/sales_controller.h"
#include "presentation/controllers/warehouse_controller.h"

namespace {
template <typename... Controllers>
struct ControllerList {
  static void registerAll() {
    (ServiceLocator::lazyPut<Controllers>([] { return new Controllers(QCoreApplication::instance()); }, true), ...);
  }
  static void removeAll() { (ServiceLocator::remove<Controllers>(), ...); }
};

using ScreenControllers =
    ControllerList<MainController, PeopleController, PurchasesController, FinanceController, InventoryController,
                   SalesController, DashboardController, CategoryController, WarehouseController>;
}  // namespace

void registerScreenControllers() {
  ScreenControllers::registerAll();
}

void renewScreenControllers() {
  ScreenControllers::removeAll();
  ScreenControllers::registerAll();
}
