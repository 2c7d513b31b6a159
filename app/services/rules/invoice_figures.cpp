/*
 * Works out what an invoice sold, kept and took back, with each return dated, for sales and
 * purchases alike. The caller sets the kept figures first, since dateReturns() builds on them.
 * Without recorded returns the derived totals are used; with them, sold is kept plus returned,
 * after adding an entry for a later return that was not recorded.
 */
#include "services/rules/invoice_figures.h"

#include <algorithm>

#include "services/rules/sale_profit.h"

namespace InvoiceFiguresRule {

namespace {

// Returns closer than this to the last recorded one are that one (the backend keeps times to the microsecond).
constexpr qint64 kSameReturnMicros = 1'000'000;

// The paid fraction of `base`. A base of zero cannot be divided by, so it counts as fully paid for
// cash and unpaid otherwise.
template <typename Invoice>
double cashShare(const Invoice& invoice, double base) {
  return base != 0 ? SaleProfit::paidPart(invoice.paymentType, base, invoice.amountPaid) / base
                   : double(invoice.paymentType == u"cash");
}

}  // namespace

template <typename Invoice>
void dateReturns(InvoiceFigures& figures, const Invoice& invoice, double derivedSoldValue, double derivedSoldProfit) {
  figures.returns = invoice.returns;
  if (figures.returns.isEmpty()) {
    figures.soldValue = derivedSoldValue;
    figures.soldProfit = derivedSoldProfit;
    // A full return keeps nothing, so its share is measured on the sold value instead.
    const double share = cashShare(invoice, invoice.isReturn ? figures.soldValue : figures.keptValue);
    figures.soldPaid = figures.soldValue * share;
    if (invoice.returnedAt)
      figures.returns.append({.at = *invoice.returnedAt,
                              .value = figures.returnedValue(),
                              .profit = figures.returnedProfit(),
                              .paid = figures.returnedValue() * share,
                              .full = invoice.isReturn});
    return;
  }

  double value = 0;
  double profit = 0;
  double paid = 0;
  bool full = false;
  for (const InvoiceReturn& entry : figures.returns) {
    value += entry.value;
    profit += entry.profit;
    paid += entry.paid;
    full = full || entry.full;
  }
  const DateTime& last = figures.returns.last().at;
  // The difference is signed: a return time before the last entry, or up to one second after it,
  // adds nothing.
  if (invoice.returnedAt &&
      invoice.returnedAt->microsecondsSinceEpoch() - last.microsecondsSinceEpoch() > kSameReturnMicros) {
    // A full return leaves the total it took back on the invoice.
    const double unrecorded =
        invoice.isReturn && !full ? invoice.total : std::max(derivedSoldValue - figures.keptValue - value, 0.0);
    const double unrecordedProfit = derivedSoldProfit - figures.keptProfit - profit;
    const double share = cashShare(invoice, invoice.isReturn ? unrecorded : figures.keptValue);
    // Added even when its value is 0, and then its profit is 0 as well.
    const InvoiceReturn older{.at = *invoice.returnedAt,
                              .value = unrecorded,
                              .profit = unrecorded != 0 ? unrecordedProfit : 0,
                              .paid = unrecorded * share,
                              .full = invoice.isReturn && !full};
    figures.returns.append(older);
    value += older.value;
    profit += older.profit;
    paid += older.paid;
  }
  figures.soldValue = figures.keptValue + value;
  figures.soldProfit = figures.keptProfit + profit;
  // On a full return the paid amount is not counted again; only the entries' paid parts are.
  const double paidNow = invoice.isReturn ? 0 : invoice.amountPaid;
  figures.soldPaid = SaleProfit::paidPart(invoice.paymentType, figures.soldValue, paidNow + paid);
}

// The template's body is in this source file, so each invoice type used elsewhere needs its
// instantiation here to link.
template void dateReturns(InvoiceFigures&, const SaleModel&, double, double);
template void dateReturns(InvoiceFigures&, const PurchaseModel&, double, double);

// Purchases carry no profit, hence the 0.
InvoiceFigures ofPurchase(const PurchaseModel& purchase) {
  InvoiceFigures figures;
  figures.keptValue = purchase.isReturn ? 0 : purchase.total;
  dateReturns(figures, purchase, purchase.total, 0);
  return figures;
}

}  // namespace InvoiceFiguresRule
