#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "presentation/dashboard/home/dashboard_figures.h"

// One entry of a ranked list (a product's quantity or profit, a category's stock or expenses).
struct APP_EXPORT NamedAmount {
  QString name;
  double value = 0;

  friend bool operator==(const NamedAmount&, const NamedAmount&) = default;
};
using RankedAmounts = QList<NamedAmount>;

// The rows as screens read them: {"name": ..., "value": ...}, in order.
APP_EXPORT QVariantList toVariantList(const RankedAmounts& amounts);

// The analytics of a period, each part worked out from the records it needs. Sales count as the dashboard's
// snapshot does (one profit rule, returns on their own day, the paid part of a sale as cash and the rest as credit),
// and purchases likewise (PeriodPurchases);
// the vault counts only rows that moved cash (VaultLedger::isCash).
struct APP_EXPORT AnalyticsFigures {
  static constexpr int kTopCount = 10;
  static constexpr int kTopCustomersCount = 50;
  static constexpr qint64 kNearExpirySeconds = 30LL * 24 * 3600;

  // Sales.
  double totalSales = 0;
  double cashSales = 0;
  double creditSales = 0;
  double salesProfit = 0;
  int salesCount = 0;
  RankedAmounts topSellingProducts;     // net quantity in base units, 10 largest (ties by name)
  RankedAmounts topProfitableProducts;  // profit, 10 largest (ties by name)
  // Purchases.
  double totalPurchases = 0;
  double cashPurchases = 0;
  double creditPurchases = 0;
  int purchasesCount = 0;
  // Stock.
  QList<ProductModel> lowStockProducts;
  QList<ProductModel> nearExpiryProducts;
  RankedAmounts stockByCategory;
  int lowStockThreshold = 0;  // the threshold the low-stock list was taken with
  double inventoryCostValue = 0;
  double inventorySaleValue = 0;
  // People and money.
  QList<PersonModel> suppliersWithDebt;
  // The customers who bought the most in the period: what their sales made in it still hold (returns taken off),
  // largest first, ties by the larger balance and then by name; at most kTopCustomersCount, each as its record
  // (the document prints the balance).
  QList<PersonModel> topCustomers;
  RankedAmounts expensesByCategory;
  double totalExpenses = 0;
  double totalDeposits = 0;
  double totalWithdrawals = 0;

  double inventoryExpectedProfit() const { return inventorySaleValue - inventoryCostValue; }
  double netProfit() const { return salesProfit - totalExpenses; }

  // The sales' sums and the products sold as the store works them out (FigureReads::getPeriodSales), or from the
  // records themselves; both give the same figures.
  void countSales(const QList<SaleProfit::SaleSums>& sales, const QList<SaleProfit::SoldProduct>& products,
                  const Period& period);
  void countSales(const QList<SaleModel>& sales, const SaleLines& lines, const Period& period);
  void countPurchases(const QList<PurchaseModel>& purchases, const Period& period);
  // Products in name order; `now` decides what is near its expiry.
  void countStock(const QList<ProductModel>& products, int threshold, const QDateTime& now);
  void countSupplierDebts(const QList<PersonModel>& persons);
  void countTopCustomers(const QList<SaleProfit::SaleSums>& sales, const QList<PersonModel>& persons,
                         const Period& period);
  void countMoney(const QList<ExpenseModel>& expenses, const QList<VaultTransactionModel>& rows, const Period& period);
};
