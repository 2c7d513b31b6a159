#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/models/stock/warehouse_model.h"

// Who writes new records on this device, as the repository asks at each write: the account signed in names the
// creator and the prefix of new sales, the device its own prefix for an account without one. Filled by whoever
// builds the repository; all three are required.
struct APP_EXPORT WriterIdentity {
  // The creator named on a new record: the signed-in user's id (none when signed out) and name (never empty).
  struct Creator {
    std::optional<QString> id;
    QString name;
  };

  std::function<Creator()> creator;
  // The signed-in user's invoice prefix; none when the user has none.
  std::function<std::optional<QString>()> userPrefix;
  // The device's own prefix.
  std::function<std::optional<QString>()> devicePrefix;

  // Names the creator of a new record that names none.
  void stampCreator(std::optional<QString>& createdBy, std::optional<QString>& createdByName) const;
  // The prefix of a new sale that has none: the user's, else the device's; none when both are blank.
  std::optional<QString> salePrefix() const;
};

// The store's warehouses as the backend holds them, for a record cache that has none; empty on failure.
using WarehouseFetcher = std::function<QCoro::Task<QList<WarehouseModel>>()>;
