/*
 * Converts invoice lines to base units and keeps a product's average cost in step as purchases are
 * added or taken back.
 */
#include "services/rules/invoice_units.h"

#include "core/utils/money.h"

namespace InvoiceUnits {

double saleBaseQuantity(double quantity, bool isSubUnit, int productFactor) {
  return isSubUnit ? Money::roundQuantity(quantity * productFactor) : quantity;
}

PurchaseLineUnits purchaseLineUnits(double quantity, double costPrice, bool isSubUnit, int lineFactor,
                                    int productFactor) {
  const int factor = lineFactor > 1 ? lineFactor : (productFactor > 1 ? productFactor : 1);
  if (!isSubUnit || factor == 1) return {quantity, costPrice};
  // With a factor of 12, 2 cartons at 60 become 24 pieces at 5, so the line's total stays 120.
  return {Money::roundQuantity(quantity * factor), costPrice / factor};
}

double weightedAverageCost(double stock, double cost, double quantity, double unitCost) {
  // A line that takes out all the stock there was (a negative quantity) leaves no stock to average over.
  if (stock <= 0 || stock + quantity <= 0) return unitCost;
  return (cost * stock + quantity * unitCost) / (stock + quantity);
}

double costAfterRemoval(double stock, double cost, double quantity, double unitCost) {
  const double left = stock - quantity;
  if (left <= 0) return cost;
  // Undoes weightedAverageCost: 10 at 5 plus 10 at 7 average 6, and removing those 10 gives (120 -
  // 70) / 10 = 5.
  return (stock * cost - quantity * unitCost) / left;
}

}  // namespace InvoiceUnits
