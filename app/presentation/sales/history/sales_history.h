#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/invoices/sale_model.h"

// The rules of the sales history screen over the point of sale's filtered sales: which tab a sale belongs to
// (quotations belong to neither), the payment badge of its card, what may be done with it, and the history report's
// rows, sums and period line.
namespace SalesHistory {

// "المبيعات": neither returned, cancelled nor a quotation.
APP_EXPORT bool isLiveSale(const SaleModel& sale);
// "المرتجعات والملغاة": returned or cancelled, quotations excepted.
APP_EXPORT bool isReturnedOrCancelled(const SaleModel& sale);

// "نقداً", "نقداً (فودافون كاش)", "آجل", "جزئي", "جزئي (انستاباي)" by the effective payment type.
APP_EXPORT QString paymentBadge(const SaleModel& sale);

// What the details sheet and the card offer. A cancelled sale offers nothing; a returned one is printed and its
// original profit shown, but it is neither edited, returned again nor cancelled.
struct APP_EXPORT SaleActions {
  bool print = false;
  bool edit = false;
  bool fullReturn = false;
  bool partialReturn = false;
  bool profit = false;
  bool cancel = false;

  friend bool operator==(const SaleActions&, const SaleActions&) = default;
};
APP_EXPORT SaleActions actionsFor(const SaleModel& sale);

// The history report handed to the document service: one row of texts per live sale in the list's order, the sums,
// and the period line naming the filter, search and payment chip in force.
struct APP_EXPORT HistoryReport {
  QString periodLine;
  QList<QMap<QString, QString>> rows;  // serial, date, person, total, paid, remaining, createdBy
  int count = 0;
  double total = 0;
  double paid = 0;
  double remaining = 0;
};
APP_EXPORT HistoryReport report(const QList<SaleModel>& filtered, const PeriodFilter& period, QDate today,
                                const QString& search, const QString& paymentFilter,
                                const std::function<std::optional<QString>(const QString&)>& customerName,
                                const std::function<QString(const DateTime&)>& formatDateTime);

}  // namespace SalesHistory
