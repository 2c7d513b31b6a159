#include "presentation/sales/history/sales_list.h"

#include <algorithm>
#include <iterator>

QList<SaleModel> SalesList::filter(const QList<SaleModel>& sales, const QString& search, const PeriodFilter& period,
                                   const QString& payment, QDate today) {
  const QString needle = search.trimmed().toLower();
  const auto keeps = [&](const SaleModel& sale) {
    if (!needle.isEmpty() && !sale.id.value_or(QString()).contains(needle) &&
        !sale.displayInvoiceNumber().toLower().contains(needle))
      return false;
    if (!period.keeps(sale.date, today)) return false;
    return payment == u"all" || sale.effectivePaymentType() == payment;
  };
  // A filter that keeps every sale (the history's own, unfiltered, look) hands back the list it was given, shared:
  // the sales of years are not held a second time.
  const auto firstLeftOut = std::find_if_not(sales.cbegin(), sales.cend(), keeps);
  if (firstLeftOut == sales.cend()) return sales;
  QList<SaleModel> kept(sales.cbegin(), firstLeftOut);
  std::copy_if(std::next(firstLeftOut), sales.cend(), std::back_inserter(kept), keeps);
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
