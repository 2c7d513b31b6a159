#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "core/utils/period.h"
#include "data/models/invoices/purchase_model.h"
#include "services/documents/reports/history_report.h"

// The rules of the purchases register's screen: whom a card names, its payment badge, what the details sheet offers
// by the purchase's state, and the history report of the listed purchases.
namespace PurchasesRegister {

// The names a purchase's supplier may be found under: the register's, then the people list's.
using SupplierLookup = std::function<std::optional<QString>(const QString& supplierId)>;

// "مورد عام" without a supplier, else its name, else "مورد غير معروف".
APP_EXPORT QString supplierName(const PurchaseModel& purchase, const SupplierLookup& lookup);

// "نقداً", "آجل" or "جزئي" by a payment type ("cash", "credit", anything else).
APP_EXPORT QString paymentLabel(const QString& type);

// What the details sheet offers. A cancelled purchase offers nothing; a returned one is printed but neither edited,
// returned again nor returned in part; a partly returned one is still edited (its returned quantities carried over).
struct APP_EXPORT PurchaseActions {
  bool print = false;
  bool edit = false;
  bool fullReturn = false;
  bool partialReturn = false;

  friend bool operator==(const PurchaseActions&, const PurchaseActions&) = default;
};
APP_EXPORT PurchaseActions actionsFor(const PurchaseModel& purchase);

// The history report of the live purchases listed, in their order: the rows, the sums and the line naming the
// period, the search and the payment chip in force ("مشتريات اليوم | بحث: abc | الدفع: نقداً").
APP_EXPORT HistoryReportInput report(const QList<PurchaseModel>& listed, const PeriodFilter& period, QDate today,
                                     const QString& search, const QString& paymentFilter, const SupplierLookup& lookup,
                                     const std::function<QString(const DateTime&)>& formatDateTime);

}  // namespace PurchasesRegister
