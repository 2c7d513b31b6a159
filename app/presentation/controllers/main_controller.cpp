#include "presentation/controllers/main_controller.h"

#include "core/service_locator.h"
#include "presentation/controllers/sales_controller.h"

void MainController::navigateTo(int index) {
  if (m_currentIndex != index) {
    m_currentIndex = index;
    emit currentIndexChanged();
  }
  // The point of sale shows the current customer list when it comes forward.
  if (index == kPointOfSaleTab && ServiceLocator::isRegistered<SalesController>())
    ServiceLocator::find<SalesController>()->loadCustomers();
}

void MainController::reset() {
  navigateTo(0);
}
