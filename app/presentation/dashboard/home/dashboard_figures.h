#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/rules/sale_profit.h"

using SaleLines = QHash<QString, QList<SaleItemModel>>;

// The all-time figures of the dashboard.
struct APP_EXPORT DashboardOverview {
  double totalSales = 0;               // what the sales still hold (returns taken off)
  double salesProfit = 0;              // their profit by the one profit rule
  double expectedInventoryProfit = 0;  // stock in hand at sale price less cost
  double supplierDebt = 0;             // what the store owes its suppliers

  static DashboardOverview of(const SaleProfit::Kept& sales, const QList<ProductModel>& products,
                              const QList<PersonModel>& suppliers);
};

// What a period brought: the sales made in it, at what they were made with, less each return made in it, whenever
// its sale was made.
struct APP_EXPORT PeriodTrade {
  double netSales = 0;
  double grossProfit = 0;  // profit of the sales made, less the profit of what went back
  int salesCount = 0;      // sales made in the period
  double cashSales = 0;    // the paid part; the rest is credit
  double creditSales = 0;

  // Sales that are deleted or quotations are left out.
  static PeriodTrade of(const QList<SaleProfit::SaleSums>& sales, const Period& period);
  static PeriodTrade of(const QList<SaleModel>& sales, const SaleLines& lines, const Period& period);

 private:
  void add(double value, double paid, double profit);
};

// The purchases of a period as the sales count: those made in it at what they were made with, less each return made
// in it. Deleted purchases are left out.
struct APP_EXPORT PeriodPurchases {
  double total = 0;
  double paid = 0;  // the cash part; the rest is credit
  int count = 0;    // purchases made in the period

  double credit() const { return total - paid; }
  static PeriodPurchases of(const QList<PurchaseModel>& purchases, const Period& period);
};

// The dashboard's snapshot of today or this month.
struct APP_EXPORT DashboardSummary {
  double netSales = 0;
  double expenses = 0;
  double netProfit = 0;

  static DashboardSummary of(const QList<SaleProfit::SaleSums>& sales, const QList<ExpenseModel>& expenses,
                             const Period& period);
};

namespace DashboardPeriods {
inline const QString kToday = QStringLiteral("today");
inline const QString kMonth = QStringLiteral("month");
// The snapshot's period at `today`: the month for "month", the day for anything else (a value written elsewhere).
APP_EXPORT Period summary(const QString& summaryPeriod, QDate today);
}  // namespace DashboardPeriods
