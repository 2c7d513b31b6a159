#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"

// The one profit rule of a sale, shared by the dashboard's overview, its period snapshot and the analytics, so that
// all three agree on a partly returned sale.
//
// Profit is counted on net quantities (quantity minus returned quantity) at each line's recorded cost, less the
// invoice discount's share of what is still sold. A partial return lowers the stored total and discount by the
// returned value's share (the return writer), so the stored discount already is the share of the lines still sold;
// the discount the sale was made with is that share scaled back by the gross over the net value.
//
// A sale's figures split into what it still holds ("kept") and what went back ("returned"): a period counts what was
// sold on the sale's date and takes off what went back on the date it went back (the sale's returned_at).
namespace SaleProfit {

struct APP_EXPORT Figures {
  double soldValue = 0;  // the total the sale was made with
  double soldProfit = 0;
  double keptValue = 0;  // what the sale still holds: its stored total, 0 once returned in full
  double keptProfit = 0;

  double returnedValue() const { return soldValue - keptValue; }
  double returnedProfit() const { return soldProfit - keptProfit; }
};

// The lines are the sale's live lines; a sale without lines has only its total and loses its whole discount.
APP_EXPORT Figures of(const SaleModel& sale, const QList<SaleItemModel>& lines);

// The part of an invoice's total that was paid in cash: all of a cash invoice, nothing of a credit one, and of any
// other (partial) the amount paid, within 0 and the total. The rest is credit, so the two always add up.
APP_EXPORT double paidPart(const QString& paymentType, double total, double amountPaid);

// A line's quantity in the product's base unit: a carton line counts its factor in pieces.
APP_EXPORT double baseQuantity(const SaleItemModel& line, double quantity);

}  // namespace SaleProfit
