/*
 * Fills AnalyticsFigures from the records of a store, one part per count method. Each method
 * resets or overwrites the fields it owns before it adds anything, so it can be run again on the
 * same object and the methods can be called in any order. Derived values need more than one of
 * them: netProfit() takes its profit from countSales and its expenses from countMoney. Ranked
 * lists are sorted in full before they are cut, so the largest entries are the ones kept.
 */
#include "presentation/dashboard/analytics/analytics_figures.h"

#include <QHash>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include "services/rules/sale_profit.h"
#include "services/rules/vault_ledger.h"

namespace {

const QString kUncategorised = QStringLiteral("غير مصنف");
const QString kExpenseReversal = QStringLiteral("expense_reversal");

// Sums by name, kept in the order names were first met so that ties keep a stable order.
class Tally {
 public:
  // A new name is appended and its position remembered; a known one adds to its entry. Positions
  // stay valid because entries are never removed or moved. Adding A 2, B 1, A 3 leaves A 5, B 1.
  void add(const QString& name, double value) {
    const auto found = m_index.constFind(name);
    if (found != m_index.cend()) {
      m_amounts[*found].value += value;
      return;
    }
    m_index.insert(name, m_amounts.size());
    m_amounts.append({name, value});
  }
  // Sorts a copy, because reordering m_amounts itself would break the positions held in m_index.
  RankedAmounts ranked(qsizetype limit = -1) const { return rank(m_amounts, limit); }

  // Largest first, at most `limit` entries (all when negative); equal values keep their order.
  static RankedAmounts rank(RankedAmounts amounts, qsizetype limit = -1) {
    std::stable_sort(amounts.begin(), amounts.end(),
                     [](const NamedAmount& a, const NamedAmount& b) { return a.value > b.value; });
    if (limit >= 0 && amounts.size() > limit) amounts.resize(limit);
    return amounts;
  }

 private:
  // Position of each name in m_amounts.
  QHash<QString, qsizetype> m_index;
  RankedAmounts m_amounts;
};

}  // namespace

QVariantList toVariantList(const RankedAmounts& amounts) {
  QVariantList rows;
  rows.reserve(amounts.size());
  for (const NamedAmount& amount : amounts)
    rows.append(QVariantMap{{QStringLiteral("name"), amount.name}, {QStringLiteral("value"), amount.value}});
  return rows;
}

// `products` must already be limited to the period: only the sales' sums are narrowed by `period`
// here.
void AnalyticsFigures::countSales(const QList<SaleProfit::SaleSums>& sales,
                                  const QList<SaleProfit::SoldProduct>& products, const Period& period) {
  const PeriodTrade trade = PeriodTrade::of(sales, period);
  totalSales = trade.netSales;
  cashSales = trade.cashSales;
  creditSales = trade.creditSales;
  salesProfit = trade.grossProfit;
  salesCount = trade.salesCount;

  // Taken in name order, which the ranking keeps among equal values, whatever order the products came in (the
  // store's come in it already); the products of one name are then side by side and add up as one.
  QList<const SaleProfit::SoldProduct*> byName;
  // Pointers into `products` order the rows without copying them; they are valid only while that
  // list stands unchanged, which covers this call.
  byName.reserve(products.size());
  for (const SaleProfit::SoldProduct& product : products) byName.append(&product);
  const auto nameBefore = [](const auto* a, const auto* b) { return a->name < b->name; };
  // Rows already in name order cost one pass instead of a sort.
  if (!std::is_sorted(byName.begin(), byName.end(), nameBefore))
    std::stable_sort(byName.begin(), byName.end(), nameBefore);
  RankedAmounts quantities;
  RankedAmounts profits;
  for (const SaleProfit::SoldProduct* product : byName) {
    // Both lists gain an entry at the same moment, so their last() is the same product. This
    // relies on equal names being adjacent: rows A 2, A 3, B 1 give quantities A 5, B 1.
    if (quantities.isEmpty() || quantities.last().name != product->name) {
      quantities.append({product->name, 0});
      profits.append({product->name, 0});
    }
    quantities.last().value += product->quantity;
    profits.last().value += product->margin();
  }
  topSellingProducts = Tally::rank(std::move(quantities), kTopCount);
  topProfitableProducts = Tally::rank(std::move(profits), kTopCount);
}

void AnalyticsFigures::countSales(const QList<SaleModel>& sales, const SaleLines& lines, const Period& period) {
  // The two arguments differ: soldProducts is given the period itself, while the paired sums cover
  // the whole list and are narrowed in the other overload.
  countSales(SaleProfit::pair(sales, lines), SaleProfit::soldProducts(sales, lines, period), period);
}

void AnalyticsFigures::countPurchases(const QList<PurchaseModel>& purchases, const Period& period) {
  const PeriodPurchases bought = PeriodPurchases::of(purchases, period);
  totalPurchases = bought.total;
  cashPurchases = bought.paid;
  creditPurchases = bought.credit();
  purchasesCount = bought.count;
}

void AnalyticsFigures::countStock(const QList<ProductModel>& products, int threshold, const QDateTime& now) {
  lowStockThreshold = threshold;
  lowStockProducts.clear();
  nearExpiryProducts.clear();
  inventoryCostValue = inventorySaleValue = 0;
  // A limit in time, not in calendar days: at 10:00 UTC on 1 March it is 10:00 UTC on 31 March.
  // Expiry exactly at the limit is not near yet, and products already expired are listed too, as
  // there is no lower bound.
  const qint64 expiryLimit = now.addSecs(kNearExpirySeconds).toMSecsSinceEpoch();
  Tally categories;
  for (const ProductModel& product : products) {
    if (product.isDeleted) continue;
    // Tested before the stock check below, so with a threshold of 5 a product with stock 0 is
    // still listed as low.
    if (product.stock <= lowStockThreshold) lowStockProducts.append(product);
    // Products with no stock, or negative stock, stay out of the expiry list, the category totals
    // and the inventory values, which they would otherwise lower.
    if (product.stock <= 0) continue;
    if (product.expiryDate && product.expiryDate->millisecondsSinceEpoch() < expiryLimit)
      nearExpiryProducts.append(product);
    categories.add(product.category.isEmpty() ? kUncategorised : product.category, product.stock);
    // Four units with cost 10 and price 15 add 40 here and 60 to the sale value, so
    // inventoryExpectedProfit() grows by 20.
    inventoryCostValue += product.costPrice * product.stock;
    inventorySaleValue += product.price * product.stock;
  }
  // The loop admits only products with an expiryDate, so both sides can be dereferenced. Equal
  // dates keep the order of `products`.
  std::stable_sort(nearExpiryProducts.begin(), nearExpiryProducts.end(),
                   [](const ProductModel& a, const ProductModel& b) { return *a.expiryDate < *b.expiryDate; });
  stockByCategory = categories.ranked();
}

void AnalyticsFigures::countSupplierDebts(const QList<PersonModel>& persons) {
  suppliersWithDebt.clear();
  for (const PersonModel& person : persons)
    if (!person.isDeleted && person.type == VaultLedger::kSupplier && person.balance > 0)
      suppliersWithDebt.append(person);
  // A positive balance is what counts as debt here. Sorting comes before the cut, so the suppliers
  // dropped are those owed least.
  std::stable_sort(suppliersWithDebt.begin(), suppliersWithDebt.end(),
                   [](const PersonModel& a, const PersonModel& b) { return a.balance > b.balance; });
  if (suppliersWithDebt.size() > kTopCount) suppliersWithDebt.resize(kTopCount);
}

void AnalyticsFigures::countTopCustomers(const QList<SaleProfit::SaleSums>& sales, const QList<PersonModel>& persons,
                                         const Period& period) {
  QHash<QString, double> bought;
  const Period::Instants within = period.instants();
  for (const auto& [sale, lines] : sales) {
    // A sale without a customer has nobody to be credited to. Returns are skipped as records of
    // their own because they are taken off the original sale through keptValue.
    if (!sale.customerId || sale.isDeleted || sale.isQuotation || sale.isReturn || !within.contains(sale.date))
      continue;
    bought[*sale.customerId] += SaleProfit::of(sale, lines).keptValue;
  }
  topCustomers.clear();
  // value() yields 0 for a customer with no counted sale, so the test drops them without adding to
  // the hash. Requiring an id here lets the sort below dereference it.
  for (const PersonModel& person : persons)
    if (person.id && !person.isDeleted && person.type == VaultLedger::kCustomer && bought.value(*person.id) > 0)
      topCustomers.append(person);
  // Amounts bought are looked up by id, as PersonModel does not carry them; balance and then name
  // decide only when the earlier keys are equal.
  std::sort(topCustomers.begin(), topCustomers.end(), [&bought](const PersonModel& a, const PersonModel& b) {
    const double boughtA = bought.value(*a.id);
    const double boughtB = bought.value(*b.id);
    if (boughtA != boughtB) return boughtA > boughtB;
    if (a.balance != b.balance) return a.balance > b.balance;
    return a.name < b.name;
  });
  if (topCustomers.size() > kTopCustomersCount) topCustomers.resize(kTopCustomersCount);
}

void AnalyticsFigures::countMoney(const QList<ExpenseModel>& expenses, const QList<VaultTransactionModel>& rows,
                                  const Period& period) {
  Tally categories;
  totalExpenses = 0;
  const Period::Instants within = period.instants();
  // Expense totals come from the expense records alone; the vault rows below feed only deposits
  // and withdrawals.
  for (const ExpenseModel& expense : expenses) {
    if (expense.isDeleted || !within.contains(expense.date)) continue;
    categories.add(expense.category, expense.amount);
    totalExpenses += expense.amount;
  }
  expensesByCategory = categories.ranked();

  totalDeposits = totalWithdrawals = 0;
  for (const VaultTransactionModel& row : rows) {
    if (row.isDeleted || !VaultLedger::isCash(row.type) || !within.contains(row.date)) continue;
    // The order of these branches matters. An expense counts as money out whichever sign it is
    // stored with, and so does any other negative row; a positive reversal then lowers withdrawals
    // instead of raising deposits. An expense of 100 and a reversal of 30 give withdrawals of 70
    // and deposits of 0.
    if (row.type == VaultLedger::kExpense || row.amount < 0)
      totalWithdrawals += std::abs(row.amount);
    else if (row.type == kExpenseReversal)
      totalWithdrawals -= row.amount;
    else
      totalDeposits += row.amount;
  }
}
