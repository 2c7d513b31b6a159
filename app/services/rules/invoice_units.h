#pragma once

#include "app_export.h"

// How invoice lines turn into stock: quantities in the product's base unit and the cost of one base unit.
// A carton line (is_sub_unit) counts cartons and carries the carton price.
namespace InvoiceUnits {

// A sale line in base units: cartons times the product's conversion factor, to the quantity precision
// (Money::roundQuantity), so a share of a carton counted in pieces comes back as those pieces.
APP_EXPORT double saleBaseQuantity(double quantity, bool isSubUnit, int productFactor);

struct APP_EXPORT PurchaseLineUnits {
  double baseQuantity = 0;
  double unitCost = 0;  // the cost of one base unit
};

// A purchase line counts cartons when it says so and a factor above 1 is known: the line's own factor first (the
// one the line was bought with), else the product's.
APP_EXPORT PurchaseLineUnits purchaseLineUnits(double quantity, double costPrice, bool isSubUnit, int lineFactor,
                                               int productFactor);

// The product's cost after adding `quantity` units at `unitCost` to `stock` units at `cost`: the weighted average
// while there was stock, else the new cost.
APP_EXPORT double weightedAverageCost(double stock, double cost, double quantity, double unitCost);

// The product's cost after `quantity` units bought at `unitCost` leave `stock` units at `cost` again (a purchase
// returned in full or cancelled): their cost comes out of the average, so later profit figures do not use the cost
// of goods that left. With nothing left to average over the cost stays.
APP_EXPORT double costAfterRemoval(double stock, double cost, double quantity, double unitCost);

}  // namespace InvoiceUnits
