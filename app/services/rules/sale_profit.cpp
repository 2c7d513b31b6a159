#include "services/rules/sale_profit.h"

#include <algorithm>

#include "core/utils/money.h"
#include "services/rules/invoice_units.h"

namespace SaleProfit {

Figures of(const SaleModel& sale, const QList<SaleItemModel>& lines) {
  double gross = 0;
  double net = 0;
  double soldMargin = 0;
  double keptMargin = 0;
  for (const SaleItemModel& line : lines) {
    const double open = line.quantity - line.returnedQuantity;
    gross += line.price * line.quantity;
    soldMargin += (line.price - line.costPrice) * line.quantity;
    if (open <= 0) continue;
    net += line.price * open;
    keptMargin += (line.price - line.costPrice) * open;
  }
  // Without lines nothing tells what was sold: the whole discount comes off. With lines all returned, none is left.
  const double keptDiscount = lines.isEmpty() || net > 0 ? sale.discount : 0;
  const double soldDiscount = net > 0 && gross > net ? sale.discount * gross / net : keptDiscount;

  Figures figures;
  figures.soldProfit = soldMargin - soldDiscount;
  figures.soldValue = sale.total + (gross - net) - (soldDiscount - keptDiscount);
  if (lines.isEmpty()) figures.soldValue = sale.total;
  if (!sale.isReturn) {
    figures.keptValue = sale.total;
    figures.keptProfit = keptMargin - keptDiscount;
  }
  return figures;
}

double paidPart(const QString& paymentType, double total, double amountPaid) {
  if (paymentType == u"cash") return total;
  if (paymentType == u"credit") return 0;
  return std::clamp(amountPaid, std::min(0.0, total), std::max(0.0, total));
}

double baseQuantity(const SaleItemModel& line, double quantity) {
  return InvoiceUnits::saleBaseQuantity(quantity, line.isSubUnit, line.conversionFactor);
}

}  // namespace SaleProfit

bool ProfitSheet::someLineWithoutCost() const {
  return std::any_of(lines.begin(), lines.end(), [](const ProfitLine& line) { return !line.hasCost; });
}

ProfitSheet ProfitSheet::of(const QList<SaleItemModel>& lines, double invoiceDiscount) {
  ProfitSheet sale;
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
