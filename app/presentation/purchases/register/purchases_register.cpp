/*
 * Turns purchases into what the register shows or prints: a supplier's display name, a payment
 * label, the actions allowed and the input of the history report. The report walks the listed
 * purchases once, making a row and adding to the sums, then rounds the sums and builds the
 * subtitle from the filters in force. Supplier names and date texts come through the callbacks
 * passed in.
 */
#include "presentation/purchases/register/purchases_register.h"

#include "core/utils/formatters.h"
#include "core/utils/money.h"

namespace PurchasesRegister {

QString supplierName(const PurchaseModel& purchase, const SupplierLookup& lookup) {
  // An empty id counts as no supplier, so the lookup is not called with one.
  if (!purchase.supplierId || purchase.supplierId->isEmpty()) return QStringLiteral("مورد عام");
  return lookup(*purchase.supplierId).value_or(QStringLiteral("مورد غير معروف"));
}

QString paymentLabel(const QString& type) {
  if (type == u"cash") return QStringLiteral("نقداً");
  if (type == u"credit") return QStringLiteral("آجل");
  return QStringLiteral("جزئي");
}

PurchaseActions actionsFor(const PurchaseModel& purchase) {
  // Checked first, so a purchase both cancelled and returned cannot be printed either.
  if (purchase.isDeleted) return {};
  if (purchase.isReturn) return {.print = true};
  return {.print = true, .edit = true, .fullReturn = true, .partialReturn = true};
}

HistoryReportInput report(const QList<PurchaseModel>& listed, const PeriodFilter& period, QDate today,
                          const QString& search, const QString& paymentFilter, const SupplierLookup& lookup,
                          const std::function<QString(const DateTime&)>& formatDateTime) {
  HistoryReportInput input;
  input.title = QStringLiteral("سجل المشتريات");
  input.personLabel = QStringLiteral("المورد");
  for (const PurchaseModel& purchase : listed) {
    const double remaining = purchase.total - purchase.amountPaid;
    // The report names a purchase without a supplier by how it was paid, as the register's column always has.
    const QString person = purchase.supplierId && !purchase.supplierId->isEmpty() ? supplierName(purchase, lookup)
                                                                                  : QStringLiteral("نقداً");
    // A non-empty name after value_or proves that createdByName is set, which makes the
    // dereference below valid.
    input.rows << HistoryReportRow{.serial = purchase.referenceNumber.value_or(QString()),
                                   .createdBy = purchase.createdByName.value_or(QString()).isEmpty()
                                                    ? QStringLiteral("المدير")
                                                    : *purchase.createdByName,
                                   .person = person,
                                   .paid = SmartFormatter::format(purchase.amountPaid),
                                   .remaining = SmartFormatter::format(remaining),
                                   .total = SmartFormatter::format(purchase.total),
                                   .date = formatDateTime(purchase.date)};
    // The sums take the raw amounts, not the formatted texts, and are rounded once after the loop,
    // so rounding errors of single rows do not add up.
    input.totalAmount += purchase.total;
    input.totalPaid += purchase.amountPaid;
    input.totalRemaining += remaining;
  }
  input.count = int(input.rows.size());
  input.totalAmount = Money::round(input.totalAmount);
  input.totalPaid = Money::round(input.totalPaid);
  input.totalRemaining = Money::round(input.totalRemaining);
  input.subtitle = period.subtitle(today, QStringLiteral("مشتريات"));
  if (!search.isEmpty()) input.subtitle += QStringLiteral(" | بحث: ") + search;
  if (paymentFilter != u"all") input.subtitle += QStringLiteral(" | الدفع: ") + paymentLabel(paymentFilter);
  return input;
}

}  // namespace PurchasesRegister
