/*
 * Sums a supplier's lines anew on each call, every total handing sumOf a pointer to the member to
 * add.
 */
#include "data/models/stock/supplier_sales_report.h"

#include <numeric>

namespace {
template <typename Field>
double sumOf(const QList<SupplierProductSaleItem>& items, Field field) {
  // The 0.0 start keeps the sum a double: from an int 0, 0.5 + 0.5 would truncate to 0.
  return std::accumulate(items.begin(), items.end(), 0.0,
                         [field](double sum, const SupplierProductSaleItem& item) { return sum + item.*field; });
}
}  // namespace

double SupplierSalesReportGroup::totalSales() const {
  return sumOf(items, &SupplierProductSaleItem::sales);
}

double SupplierSalesReportGroup::totalProfit() const {
  return sumOf(items, &SupplierProductSaleItem::profit);
}

double SupplierSalesReportGroup::totalQuantity() const {
  return sumOf(items, &SupplierProductSaleItem::quantity);
}
