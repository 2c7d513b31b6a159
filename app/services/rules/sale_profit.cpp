/*
 * Reduces a sale's lines to sums and derives from them both what the sale still holds and what it
 * was first sold for. The sums go into of(), which scales the stored discount back to the time of
 * sale and hands the result to InvoiceFiguresRule to date the returns; kept() adds up the kept
 * side over many sales. soldProducts() and ProfitSheet::of() read the lines directly and pass over
 * those with nothing left open.
 */
#include "services/rules/sale_profit.h"

#include <algorithm>

#include "core/utils/money.h"
#include "services/rules/invoice_units.h"

namespace SaleProfit {

void LineSums::add(double price, double cost, double quantity, double returned) {
  const double open = quantity - returned;
  ++count;
  gross += price * quantity;
  soldMargin += (price - cost) * quantity;
  // A line returned in full still counts in count, gross and soldMargin, which lets of() tell "all
  // returned" from "no lines" and rebuild the value first sold.
  if (open <= 0) return;
  net += price * open;
  keptMargin += (price - cost) * open;
}

LineSums LineSums::of(const QList<SaleItemModel>& lines) {
  LineSums sums;
  for (const SaleItemModel& line : lines) sums.add(line.price, line.costPrice, line.quantity, line.returnedQuantity);
  return sums;
}

void SoldFigures::add(double open, double base, double price, double lineCost) {
  quantity += base;
  sales += price * open;
  // A line without a cost still adds to sales, so margin() shows its whole value as profit until a
  // cost for quantityWithoutCost is added.
  if (lineCost > 0)
    cost += lineCost * open;
  else
    quantityWithoutCost += base;
}

QList<SaleSums> pair(const QList<SaleModel>& sales, const QHash<QString, QList<SaleItemModel>>& lines) {
  QList<SaleSums> pairs;
  pairs.reserve(sales.size());
  // A sale without an id gets empty sums; their count of 0 makes of() treat it as a sale without
  // lines.
  for (const SaleModel& sale : sales)
    pairs.append({sale, LineSums::of(sale.id ? lines.value(*sale.id) : QList<SaleItemModel>())});
  return pairs;
}

Kept kept(const QList<SaleSums>& sales) {
  Kept kept;
  for (const auto& [sale, lines] : sales) {
    if (!sale.id || sale.isDeleted || sale.isQuotation || sale.isReturn) continue;
    const Figures figures = of(sale, lines);
    kept.value += figures.keptValue;
    kept.profit += figures.keptProfit;
  }
  return kept;
}

QList<SoldProduct> soldProducts(const QList<SaleModel>& sales, const QHash<QString, QList<SaleItemModel>>& lines,
                                const Period& period) {
  QList<SoldProduct> sold;
  // By the product's id, barcode, name, category and unit as the lines have them.
  QHash<QStringList, qsizetype> index;
  const Period::Instants within = period.instants();
  for (const SaleModel& sale : sales) {
    // Only the sale's own date is tested, so goods returned later lower the period of the sale,
    // not that of the return.
    if (!sale.id || sale.isDeleted || sale.isQuotation || sale.isReturn || !within.contains(sale.date)) continue;
    for (const SaleItemModel& line : lines.value(*sale.id)) {
      const double open = line.quantity - line.returnedQuantity;
      if (open <= 0) continue;
      const QStringList key{line.productId.value_or(QString()), line.barcode.value_or(QString()), line.productName,
                            line.category.value_or(QString()), line.unit.value_or(QString())};
      auto found = index.constFind(key);
      if (found == index.cend()) {
        // The index holds positions, not pointers, because append may move the products; size() is
        // read before the append and so is the new product's place.
        found = index.insert(key, sold.size());
        sold.append({{}, key[0], key[1], key[2], key[3], key[4]});
      }
      sold[*found].add(open, baseQuantity(line, open), line.price, line.costPrice);
    }
  }
  return sold;
}

Figures of(const SaleModel& sale, const LineSums& lines) {
  const double gross = lines.gross;
  const double net = lines.net;
  // Without lines nothing tells what was sold: the whole discount comes off. With lines all returned, none is left.
  const double keptDiscount = lines.count == 0 || net > 0 ? sale.discount : 0;
  // Example: two lines of 100 with a discount of 20, one since returned, leave a stored total of
  // 90 and a discount of 10. Gross is 200 and net 100, so the discount first given is 10 x 200 /
  // 100 = 20.
  const double soldDiscount = net > 0 && gross > net ? sale.discount * gross / net : keptDiscount;

  Figures figures;
  if (!sale.isReturn) {
    figures.keptValue = sale.total;
    figures.keptProfit = lines.keptMargin - keptDiscount;
  }
  // Adds back the returned goods less their share of the discount: in the example above 90 + 100 -
  // (20 - 10) = 180, the total at the time of sale.
  const double soldValue = lines.count == 0 ? sale.total : sale.total + (gross - net) - (soldDiscount - keptDiscount);
  InvoiceFiguresRule::dateReturns(figures, sale, soldValue, lines.soldMargin - soldDiscount);
  return figures;
}

Figures of(const SaleModel& sale, const QList<SaleItemModel>& lines) {
  return of(sale, LineSums::of(lines));
}

double paidPart(const QString& paymentType, double total, double amountPaid) {
  if (paymentType == u"cash") return total;
  if (paymentType == u"credit") return 0;
  // The bounds are ordered by min and max since std::clamp needs low <= high, also for a negative
  // total: 130 paid of 100 gives 100, and -80 of -50 gives -50.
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
  // Runs after the first loop because each share needs the full revenue: a discount of 40 over
  // lines of 300 and 100 gives 30 and 10. Shares are rounded one by one, so their sum may differ
  // slightly from the sheet's discount.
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
