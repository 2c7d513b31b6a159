/*
 * Answers with the id of the warehouse controller's selection; no controller or no selection gives
 * an empty optional.
 */
#include "startup/selling_warehouse.h"

#include "core/service_locator.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"

std::optional<QString> SellingWarehouse::selectedWarehouseId() const {
  const auto* warehouses = ServiceLocator::findIfRegistered<WarehouseController>();
  return warehouses && warehouses->selectedWarehouse() ? warehouses->selectedWarehouse()->id : std::nullopt;
}
