/*
 * Turns sales, expenses, products and persons that were already read into the dashboard's totals.
 * The summary of a day or month builds on the period's trade, while the overview of stock and debt
 * takes no period. A sale counts when it was made and its return when it came back, so one sale
 * can enter two different periods.
 */
#include "presentation/dashboard/dashboard_figures.h"

#include "services/rules/sale_profit.h"
#include "services/rules/vault_ledger.h"

namespace {

bool counted(const SaleModel& sale) {
  return sale.id && !sale.isDeleted && !sale.isQuotation;
}

}  // namespace

DashboardOverview DashboardOverview::of(const SaleProfit::Kept& sales, const QList<ProductModel>& products,
                                        const QList<PersonModel>& suppliers) {
  DashboardOverview overview;
  overview.totalSales = sales.value;
  overview.salesProfit = sales.profit;
  // Stock at zero or below adds nothing; 4 pieces priced 10 and costing 7 add 12.
  for (const ProductModel& product : products)
    if (product.stock > 0) overview.expectedInventoryProfit += product.stock * (product.price - product.costPrice);
  for (const PersonModel& supplier : suppliers)
    if (supplier.type == VaultLedger::kSupplier && supplier.balance > 0) overview.supplierDebt += supplier.balance;
  return overview;
}

PeriodTrade PeriodTrade::of(const QList<SaleModel>& sales, const SaleLines& lines, const Period& period) {
  return of(SaleProfit::pair(sales, lines), period);
}

PeriodTrade PeriodTrade::of(const QList<SaleProfit::SaleSums>& sales, const Period& period) {
  PeriodTrade trade;
  const Period::Instants within = period.instants();
  for (const auto& [sale, lines] : sales) {
    if (!counted(sale)) continue;
    const bool made = within.contains(sale.date);
    const bool wentBack = sale.returnedAt && within.contains(*sale.returnedAt);
    if (!made && !wentBack) continue;
    const SaleProfit::Figures figures = SaleProfit::of(sale, lines);
    double value = 0;
    if (made) {
      ++trade.salesCount;
      value += figures.soldValue;
      trade.grossProfit += figures.soldProfit;
    }
    // A sale made before the period but returned within it enters with a negative value and does
    // not raise the sales count.
    if (wentBack) {
      value -= figures.returnedValue();
      trade.grossProfit -= figures.returnedProfit();
    }
    // The share paid in cash of what the sale holds now stands for both what was sold and what went back.
    const double base = sale.isReturn ? figures.soldValue : figures.keptValue;
    // With a base of 200 and a paid part of 50 the share is 0.25, so a value of 120 splits into 30
    // cash and 90 credit. A zero base cannot be divided by, so the payment type alone decides: 1
    // for cash, else 0.
    const double cashShare = base != 0 ? SaleProfit::paidPart(sale.paymentType, base, sale.amountPaid) / base
                                       : (sale.paymentType == u"cash");
    trade.netSales += value;
    trade.cashSales += value * cashShare;
    trade.creditSales += value * (1 - cashShare);
  }
  return trade;
}

DashboardSummary DashboardSummary::of(const QList<SaleProfit::SaleSums>& sales, const QList<ExpenseModel>& expenses,
                                      const Period& period) {
  const PeriodTrade trade = PeriodTrade::of(sales, period);
  DashboardSummary summary;
  summary.netSales = trade.netSales;
  const Period::Instants within = period.instants();
  for (const ExpenseModel& expense : expenses)
    if (!expense.isDeleted && within.contains(expense.date)) summary.expenses += expense.amount;
  summary.netProfit = trade.grossProfit - summary.expenses;
  return summary;
}

// A value other than kMonth, even an unknown one, gives the single day.
Period DashboardPeriods::summary(const QString& summaryPeriod, QDate today) {
  return summaryPeriod == kMonth ? Periods::month(today.year(), today.month()) : Periods::day(today);
}
