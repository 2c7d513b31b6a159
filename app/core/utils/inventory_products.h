#pragma once

#include <QList>
#include <QObject>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"

// What the quantity formatter needs of the inventory: its list of all live products. The inventory controller
// implements it and registers itself under this type as well, with a lazy factory that finds the controller,
// so a lookup here creates the controller when it is not created yet.
class APP_EXPORT InventoryProducts : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual const QList<ProductModel>& allProducts() const = 0;
};
