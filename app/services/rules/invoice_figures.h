#pragma once

#include <QList>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/invoices/invoice_return.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"

// What an invoice was made with, what it still holds, and what each of its returns took back, dated by the return:
// a period counts what was made in it on the invoice's date and takes off each return on the day it was made, so
// the day of the invoice and of every earlier return keeps its figures whatever comes back later.
struct APP_EXPORT InvoiceFigures {
  double soldValue = 0;  // the total the invoice was made with
  double soldProfit = 0;
  double soldPaid = 0;   // the part of soldValue paid in cash; the rest was credit
  double keptValue = 0;  // what the invoice still holds: its stored total, 0 once returned in full
  double keptProfit = 0;
  QList<InvoiceReturn> returns;  // in the order they were made

  double returnedValue() const { return soldValue - keptValue; }
  double returnedProfit() const { return soldProfit - keptProfit; }
};

namespace InvoiceFiguresRule {

// Dates the returns of an invoice whose kept part `figures` holds, and gives what it was made with. An invoice with
// recorded returns was made with what it keeps plus what they took back; a return an older build made after them,
// which recorded none, counts at the invoice's returned_at with what the stored fields tell of it. An invoice stored
// before returns were recorded reads as one return at its returned_at of what its stored fields tell went back
// (`derivedSoldValue` and `derivedSoldProfit`), with the cash share it holds now; returned before returns were
// stamped, it has none.
template <typename Invoice>
void dateReturns(InvoiceFigures& figures, const Invoice& invoice, double derivedSoldValue, double derivedSoldProfit);

// Whether the invoice was made in the period or any of its returns was.
template <typename Invoice>
bool touches(const Invoice& invoice, const Period::Instants& within) {
  if (within.contains(invoice.date)) return true;
  if (invoice.returnedAt && within.contains(*invoice.returnedAt)) return true;
  for (const InvoiceReturn& entry : invoice.returns)
    if (within.contains(entry.at)) return true;
  return false;
}

// A purchase's figures: what it holds is its stored total (nothing once returned in full), and a purchase stored
// before returns were recorded keeps its stored total on its day, less a full return at its returned_at.
APP_EXPORT InvoiceFigures ofPurchase(const PurchaseModel& purchase);

}  // namespace InvoiceFiguresRule
