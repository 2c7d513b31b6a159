/*
 * Pure arithmetic behind the dashboard: each `of` takes records already read and returns a filled
 * struct, reading and writing nothing itself. DashboardSummary builds on PeriodTrade, which asks
 * SaleProfit for a sale's figures and books the sale and its returns separately, each by its own
 * instant. PeriodPurchases does the same for purchases.
 */
#include "presentation/dashboard/home/dashboard_figures.h"

#include "services/rules/sale_profit.h"
#include "services/rules/vault_ledger.h"

namespace {

// A sale without an id is left out too.
bool counted(const SaleModel& sale) {
  return sale.id && !sale.isDeleted && !sale.isQuotation;
}

}  // namespace

DashboardOverview DashboardOverview::of(const SaleProfit::Kept& sales, const QList<ProductModel>& products,
                                        const QList<PersonModel>& suppliers) {
  DashboardOverview overview;
  overview.totalSales = sales.value;
  overview.salesProfit = sales.profit;
  // A price below cost lowers the sum: 3 in stock at price 8 and cost 10 add -6.
  for (const ProductModel& product : products)
    if (product.stock > 0) overview.expectedInventoryProfit += product.stock * (product.price - product.costPrice);
  // A negative balance does not offset another supplier's debt: 500 and -200 give 500.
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
    if (!counted(sale) || !InvoiceFiguresRule::touches(sale, within)) continue;
    const SaleProfit::Figures figures = SaleProfit::of(sale, lines);
    if (within.contains(sale.date)) {
      ++trade.salesCount;
      trade.add(figures.soldValue, figures.soldPaid, figures.soldProfit);
    }
    // Outside the test of the sale's own date, so an older sale returned now only subtracts: a
    // return worth 30 gives netSales -30 and leaves salesCount alone.
    for (const InvoiceReturn& entry : figures.returns)
      if (within.contains(entry.at)) trade.add(-entry.value, -entry.paid, -entry.profit);
  }
  return trade;
}

// Value 100 with 60 paid adds 60 to cash and 40 to credit; a return passes negatives and so takes
// from both.
void PeriodTrade::add(double value, double paid, double profit) {
  netSales += value;
  cashSales += paid;
  creditSales += value - paid;
  grossProfit += profit;
}

PeriodPurchases PeriodPurchases::of(const QList<PurchaseModel>& purchases, const Period& period) {
  PeriodPurchases bought;
  const Period::Instants within = period.instants();
  for (const PurchaseModel& purchase : purchases) {
    if (purchase.isDeleted) continue;
    const InvoiceFigures figures = InvoiceFiguresRule::ofPurchase(purchase);
    if (within.contains(purchase.date)) {
      ++bought.count;
      bought.total += figures.soldValue;
      bought.paid += figures.soldPaid;
    }
    // A return lowers the amounts, not the count.
    for (const InvoiceReturn& entry : figures.returns) {
      if (!within.contains(entry.at)) continue;
      bought.total -= entry.value;
      bought.paid -= entry.paid;
    }
  }
  return bought;
}

DashboardSummary DashboardSummary::of(const QList<SaleProfit::SaleSums>& sales, const QList<ExpenseModel>& expenses,
                                      const Period& period) {
  const PeriodTrade trade = PeriodTrade::of(sales, period);
  DashboardSummary summary;
  summary.netSales = trade.netSales;
  const Period::Instants within = period.instants();
  for (const ExpenseModel& expense : expenses)
    if (!expense.isDeleted && within.contains(expense.date)) summary.expenses += expense.amount;
  // Expenses come off the gross profit, not off the net sales.
  summary.netProfit = trade.grossProfit - summary.expenses;
  return summary;
}

Period DashboardPeriods::summary(const QString& summaryPeriod, QDate today) {
  return summaryPeriod == kMonth ? Periods::month(today.year(), today.month()) : Periods::day(today);
}
