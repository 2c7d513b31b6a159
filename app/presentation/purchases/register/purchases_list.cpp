/*
 * Narrows a list of purchases by text, period and payment, splits a list into two tabs and sums a
 * list into figures. The functions hold no state between calls: they read what they are passed and
 * return new values in the input's order.
 */
#include "presentation/purchases/register/purchases_list.h"

namespace PurchasesList {

QList<PurchaseModel> filter(const QList<PurchaseModel>& purchases, const QString& search,
                            const QHash<QString, QString>& supplierNames, const PeriodFilter& period,
                            const QString& payment, QDate today) {
  const QString query = search.trimmed().toLower();
  QList<PurchaseModel> kept;
  for (const PurchaseModel& purchase : purchases) {
    if (!query.isEmpty()) {
      // An id missing from the names gives an empty supplier name, which cannot contain the
      // non-empty query.
      const QString supplier = supplierNames.value(purchase.supplierId.value_or(QString())).toLower();
      if (!purchase.id.value_or(QString()).contains(query) &&
          !purchase.displayInvoiceNumber().toLower().contains(query) && !supplier.contains(query))
        continue;
    }
    if (!period.keeps(purchase.date, today)) continue;
    if (payment != u"all" && purchase.effectivePaymentType() != payment) continue;
    kept << purchase;
  }
  return kept;
}

Tabs Tabs::of(const QList<PurchaseModel>& purchases) {
  Tabs tabs;
  // Both branches name a member of tabs, so the purchase is appended to that list itself, not to a
  // copy.
  for (const PurchaseModel& purchase : purchases)
    (purchase.isReturn || purchase.isDeleted ? tabs.returnedOrDeleted : tabs.live) << purchase;
  return tabs;
}

Figures Figures::of(const QList<PurchaseModel>& live) {
  Figures figures;
  for (const PurchaseModel& purchase : live) {
    figures.total += purchase.total;
    figures.paid += purchase.amountPaid;
    // A total of 100 with 120 paid adds -20.
    figures.remaining += purchase.total - purchase.amountPaid;
  }
  return figures;
}

}  // namespace PurchasesList
