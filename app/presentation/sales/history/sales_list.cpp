#include "presentation/sales/history/sales_list.h"

QList<SaleModel> SalesList::filter(const QList<SaleModel>& sales, const QString& search, const PeriodFilter& period,
                                   const QString& payment, QDate today) {
  const QString needle = search.trimmed().toLower();
  QList<SaleModel> kept;
  for (const SaleModel& sale : sales) {
    if (!needle.isEmpty() && !sale.id.value_or(QString()).contains(needle) &&
        !sale.displayInvoiceNumber().toLower().contains(needle))
      continue;
    if (!period.keeps(sale.date, today)) continue;
    if (payment != u"all" && sale.effectivePaymentType() != payment) continue;
    kept << sale;
  }
  return kept;
}

SalesList::Figures SalesList::Figures::of(const QList<SaleModel>& sales) {
  Figures figures;
  for (const SaleModel& sale : sales) {
    if (sale.isReturn || sale.isQuotation || sale.isDeleted) continue;
    figures.total += sale.total;
    figures.count += 1;
    figures.paid += sale.amountPaid;
    figures.remaining += sale.total - sale.amountPaid;
  }
  return figures;
}
