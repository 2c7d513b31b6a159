#include "services/rules/sale_profit.h"

#include <algorithm>

#include "core/utils/money.h"

bool SaleProfit::someLineWithoutCost() const {
  return std::any_of(lines.begin(), lines.end(), [](const ProfitLine& line) { return !line.hasCost; });
}

SaleProfit SaleProfit::of(const QList<SaleItemModel>& lines, double invoiceDiscount) {
  SaleProfit sale;
  for (const SaleItemModel& line : lines) {
    const double remaining = line.quantity - line.returnedQuantity;
    if (remaining <= 0) continue;
    ProfitLine counted;
    counted.line = line;
    counted.remaining = remaining;
    counted.revenue = Money::round(line.price * remaining);
    counted.cost = Money::round(line.costPrice * remaining);
    counted.hasCost = line.costPrice > 0;
    sale.revenue += counted.revenue;
    sale.cost += counted.cost;
    sale.lines << counted;
  }
  // The discount the invoice still carries (partial returns already reduced it with the total) never exceeds what
  // the counted lines brought in.
  sale.discount = sale.revenue > 0 ? std::clamp(invoiceDiscount, 0.0, sale.revenue) : 0;
  for (ProfitLine& line : sale.lines) {
    line.discount = Money::round(sale.discount * line.revenue / sale.revenue);
    line.profit = Money::round(line.revenue - line.discount - line.cost);
  }
  sale.revenue = Money::round(sale.revenue);
  sale.cost = Money::round(sale.cost);
  sale.profit = Money::round(sale.revenue - sale.discount - sale.cost);
  const double net = sale.revenue - sale.discount;
  sale.margin = net > 0 ? sale.profit / net * 100 : 0;
  return sale;
}
