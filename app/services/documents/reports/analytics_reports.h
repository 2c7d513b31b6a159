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
// prints at most its own cap of each.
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
  QList<PersonModel> topCustomers;                          // by what they bought in the period
  QList<PersonModel> suppliersWithDebt;
  QList<ProductModel> lowStockProducts;
  QList<ProductModel> nearExpiryProducts;
  int lowStockThreshold = 0;
};

// One return of a sale made on the day, in full or in part, whenever the sale was made: the value that went back,
// when, and whether the sale's whole remainder did.
struct DailyReturn {
  SaleModel sale;
  double value = 0;
  DateTime at = DateTime::now();
  bool full = false;
};

// One business day as the daily journal shows it: its figures, the records it selected, and the names of the
// people they name. The document prints these figures; it adds up only the book entries' discounts itself.
struct DailySummaryInput {
  DateTime day;
  double totalSales = 0;  // the day's sales less what went back that day
  double cashSales = 0;
  double creditSales = 0;
  double totalPurchases = 0;
  double totalExpenses = 0;
  double netCash = 0;
  QList<SaleModel> sales;
  QList<DailyReturn> returns;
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
