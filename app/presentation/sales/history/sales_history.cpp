/*
 * Decides, from a sale's flags and payment fields, which history tab it belongs to, which badge it
 * carries and which actions it allows, and condenses a filtered list into a printable report. The
 * functions keep no state. The report uses isLiveSale() to pick its rows, and the callers pass in
 * the customer lookup and the date format.
 */
#include "presentation/sales/history/sales_history.h"

#include "core/utils/formatters.h"
#include "core/utils/money.h"

namespace SalesHistory {

bool isLiveSale(const SaleModel& sale) {
  return !sale.isReturn && !sale.isDeleted && !sale.isQuotation;
}

// Cannot be true together with isLiveSale(). A quotation fails both, even a deleted one.
bool isReturnedOrCancelled(const SaleModel& sale) {
  return (sale.isReturn || sale.isDeleted) && !sale.isQuotation;
}

// Types other than credit and partial fall back to the cash label here, whereas
// SaleDetailsState::paymentText() falls back to partial.
QString paymentBadge(const SaleModel& sale) {
  const QString type = sale.effectivePaymentType();
  if (type == u"credit") return QStringLiteral("آجل");
  const QString label = type == u"partial" ? QStringLiteral("جزئي") : QStringLiteral("نقداً");
  const QString method = sale.paymentMethod.trimmed();
  if (method.isEmpty() || method == u"نقداً") return label;
  return label + QStringLiteral(" (") + method + u')';
}

// Deletion is tested before return, so a sale that is both offers nothing. Flags not named in a
// result keep their default of false.
SaleActions actionsFor(const SaleModel& sale) {
  if (sale.isDeleted || sale.isQuotation) return {};
  if (sale.isReturn) return {.print = true, .profit = true};
  return {.print = true, .edit = true, .fullReturn = true, .partialReturn = true, .profit = true, .cancel = true};
}

HistoryReport report(const QList<SaleModel>& filtered, const PeriodFilter& period, QDate today, const QString& search,
                     const QString& paymentFilter,
                     const std::function<std::optional<QString>(const QString&)>& customerName,
                     const std::function<QString(const DateTime&)>& formatDateTime) {
  HistoryReport report;
  for (const SaleModel& sale : filtered) {
    // The filtered list may also hold returned and cancelled sales. Skipping them here keeps them
    // out of the rows, the sums and the count alike.
    if (!isLiveSale(sale)) continue;
    // A total of 100 with 30 paid leaves 70. A sale paid beyond its total gives a negative figure,
    // which lowers the sum.
    const double remaining = sale.total - sale.amountPaid;
    QString person = QStringLiteral("نقداً");
    // A sale without a customer is listed under the cash label; one whose customer cannot be named
    // gets the "unknown customer" text.
    if (sale.customerId && !sale.customerId->isEmpty())
      person = customerName(*sale.customerId).value_or(QStringLiteral("عميل غير معروف"));
    report.rows << QMap<QString, QString>{
        {"serial", sale.displayInvoiceNumber()},
        {"date", formatDateTime(sale.date)},
        {"person", person},
        {"total", SmartFormatter::format(sale.total)},
        {"paid", SmartFormatter::format(sale.amountPaid)},
        {"remaining", SmartFormatter::format(remaining)},
        {"createdBy",
         sale.createdByName.value_or(QString()).isEmpty() ? QStringLiteral("المدير") : *sale.createdByName}};
    report.total += sale.total;
    report.paid += sale.amountPaid;
    report.remaining += remaining;
  }
  // Counted from the rows, not from the input, since sales were skipped.
  report.count = int(report.rows.size());
  // The sums are rounded once, after the loop, so rounding differences do not add up sale by sale.
  report.total = Money::round(report.total);
  report.paid = Money::round(report.paid);
  report.remaining = Money::round(report.remaining);

  report.periodLine = period.subtitle(today, QStringLiteral("مبيعات"));
  // A search of nothing but blanks is left out; any other is quoted as typed, untrimmed.
  if (!search.trimmed().isEmpty()) report.periodLine += QStringLiteral(" | بحث: ") + search;
  if (paymentFilter != u"all") {
    // Any key besides "all", cash and credit is named as partial.
    const QString label = paymentFilter == u"cash"     ? QStringLiteral("نقداً")
                          : paymentFilter == u"credit" ? QStringLiteral("آجل")
                                                       : QStringLiteral("جزئي");
    report.periodLine += QStringLiteral(" | الدفع: ") + label;
  }
  return report;
}

}  // namespace SalesHistory
