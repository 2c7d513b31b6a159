#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "core/utils/date_time.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"
#include "data/models/stock/supplier_sales_report.h"

// What the reports centre's documents are laid out from, as the dashboard and analytics screens hand it over.

// A period's figures as the analytics screen computed them. Ranked lists come in their rank order; the report
// prints at most its own cap of each. The customers' list is none when the screen computes none: the section is
// then left out rather than printed empty.
struct AnalyticsReportInput {
  std::optional<QString> periodLabel;  // none: all time
  double cashSales = 0;
  double creditSales = 0;
  double totalSales = 0;
  double totalExpenses = 0;
  double netProfit = 0;
  int salesCount = 0;
  double cashPurchases = 0;
  double creditPurchases = 0;
  double totalPurchases = 0;
  int purchasesCount = 0;
  double inventoryCostValue = 0;
  double inventorySaleValue = 0;
  QList<std::pair<QString, double>> expensesByCategory;
  double totalDeposits = 0;
  double totalWithdrawals = 0;
  QList<std::pair<QString, double>> topSellingProducts;     // name, quantity sold
  QList<std::pair<QString, double>> topProfitableProducts;  // name, profit
  std::optional<QList<PersonModel>> topCustomers;
  QList<PersonModel> suppliersWithDebt;
  QList<ProductModel> lowStockProducts;
  QList<ProductModel> nearExpiryProducts;
  int lowStockThreshold = 0;
};

// One business day's records as the daily journal selected them, and the names of the people they name.
struct DailySummaryInput {
  DateTime day;
  QList<SaleModel> sales;
  QList<PurchaseModel> purchases;
  QList<ExpenseModel> expenses;
  QList<VaultTransactionModel> vaultRows;
  QHash<QString, QString> customerNames;
  QHash<QString, QString> supplierNames;
};

// A period's sales and profit grouped by the supplier of each product sold, as the analytics screen listed them
// after its search and sort.
struct SupplierProfitInput {
  QString periodLabel;
  QList<SupplierSalesReportGroup> groups;
};
