/*
 * Starts a reload in each screen controller that has already been built. The tasks are detached
 * instead of awaited, so the caller gets control back without waiting for them and must not count
 * on fresh data right after the call.
 */
#include "presentation/people/open_screens.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "presentation/dashboard/dashboard_controller.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/inventory/inventory_controller.h"
#include "presentation/people/people_controller.h"
#include "presentation/sales/sales_controller.h"

void reloadOpenScreens() {
  // A null result means the controller was never built, and the block is skipped; the same test
  // guards each controller below.
  if (auto* finance = ServiceLocator::findIfBuilt<FinanceController>())
    detach(finance->fetchData(), lcUi(), QStringLiteral("FinanceController fetchData"));
  if (auto* people = ServiceLocator::findIfBuilt<PeopleController>())
    detach(people->fetchPeople(), lcUi(), QStringLiteral("PeopleController fetchPeople"));
  if (auto* dashboard = ServiceLocator::findIfBuilt<DashboardController>())
    detach(dashboard->fetchStats(), lcUi(), QStringLiteral("DashboardController fetchStats"));
  if (auto* sales = ServiceLocator::findIfBuilt<SalesController>()) {
    // Sales and products are separate tasks, detached one by one under their own labels.
    detach(sales->loadSales(), lcUi(), QStringLiteral("SalesController loadSales"));
    detach(sales->loadProducts(), lcUi(), QStringLiteral("SalesController loadProducts"));
  }
  if (auto* inventory = ServiceLocator::findIfBuilt<InventoryController>())
    detach(inventory->fetchProducts(), lcUi(), QStringLiteral("InventoryController fetchProducts"));
}
