#pragma once

#include <QObject>

#include "app_export.h"

// The screen controller of the inventory, registered and renewed with the other screen controllers. It holds nothing
// until the screens of the inventory are built; this file is then replaced by the controller itself.
class APP_EXPORT InventoryController : public QObject {
 public:
  using QObject::QObject;
};
