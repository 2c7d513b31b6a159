#pragma once

#include <QString>
#include <optional>

#include "app_export.h"

// The warehouse the point of sale sells from, as the warehouse screens choose it: new sales store its id and the
// quantity checks read its stock. None: the store's default warehouse.
class APP_EXPORT WarehouseSelection {
 public:
  virtual ~WarehouseSelection() = default;
  virtual std::optional<QString> selectedWarehouseId() const = 0;
};
