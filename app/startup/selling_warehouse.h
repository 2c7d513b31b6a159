#pragma once

#include "app_export.h"
#include "presentation/sales/catalogue/warehouse_selection.h"

// The warehouse chosen on the point of sale's bar, as the registered warehouse controller holds it (looked up at
// each use, since that controller is re-creatable); the default warehouse while none is registered.
class APP_EXPORT SellingWarehouse : public WarehouseSelection {
 public:
  std::optional<QString> selectedWarehouseId() const override;
};
