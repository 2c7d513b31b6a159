#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/rules/invoice_figures.h"

// The one profit rule of a sale, shared by the dashboard's overview, its period snapshot and the analytics, so that
// all three agree on a partly returned sale.
//
// Profit is counted on net quantities (quantity minus returned quantity) at each line's recorded cost, less the
// invoice discount's share of what is still sold. A partial return lowers the stored total and discount by the
// returned value's share (the return writer), so the stored discount already is the share of the lines still sold;
// the discount the sale was made with is that share scaled back by the gross over the net value, as long as anything
// is still sold; each recorded return keeps what it took back, so a sale returned line by line keeps its discount.
//
// A sale's figures split into what it still holds ("kept") and what went back ("returned"): a period counts what was
// sold on the sale's date and takes off each return on the day it was made (InvoiceFigures).
namespace SaleProfit {

using Figures = InvoiceFigures;

// What the rule needs of a sale's live lines: sums over them, which the store can also add up on its own.
struct APP_EXPORT LineSums {
  double gross = 0;       // price x quantity
  double net = 0;         // price x what is still sold, of the lines with anything still sold
  double soldMargin = 0;  // (price - cost) x quantity
  double keptMargin = 0;  // (price - cost) x what is still sold, of the lines with anything still sold
  int count = 0;

  // Counts one line: its price and cost per unit, its quantity and what of it was returned.
  void add(double price, double cost, double quantity, double returned);
  static LineSums of(const QList<SaleItemModel>& lines);
};

// A sale with the sums of its live lines: what the figures read of a sale.
struct APP_EXPORT SaleSums {
  SaleModel sale;
  LineSums lines;
};

// What the live sales that are neither quotations nor returns still hold, and its profit, by the rule: the sums of
// their Figures' keptValue and keptProfit (the dashboard's overview).
struct APP_EXPORT Kept {
  double value = 0;
  double profit = 0;
};

APP_EXPORT Kept kept(const QList<SaleSums>& sales);

// What the lines of one product, as the lines name it, hold still sold in a period's sales (those made in it that
// are neither quotations nor returns): the quantity in the product's base unit (a carton line counts its factor in
// pieces), the value at the lines' prices, and the cost of the lines that carry one at their own cost (per the unit
// sold); the lines without a cost leave their base quantity for a cost found elsewhere.
struct APP_EXPORT SoldFigures {
  double quantity = 0;
  double sales = 0;
  double cost = 0;
  double quantityWithoutCost = 0;

  // Counts a line's open quantity (`open`, in the line's unit; `base` in the product's base unit) at the line's
  // price and cost.
  void add(double open, double base, double price, double lineCost);
  double margin() const { return sales - cost; }
};

// A product's figures with the texts its lines name it by.
struct APP_EXPORT SoldProduct : SoldFigures {
  QString productId;  // as the lines have them; empty where they have none
  QString barcode;
  QString name;
  QString category;
  QString unit;
};

// The products sold in the period by these sales and their lines, in the order the sales (then their lines) come.
APP_EXPORT QList<SoldProduct> soldProducts(const QList<SaleModel>& sales,
                                           const QHash<QString, QList<SaleItemModel>>& lines, const Period& period);

// The pairs of these sales, with their lines by sale id.
APP_EXPORT QList<SaleSums> pair(const QList<SaleModel>& sales, const QHash<QString, QList<SaleItemModel>>& lines);

// A sale without lines has only its total and loses its whole discount. Its returns are dated as InvoiceFigures
// tells.
APP_EXPORT Figures of(const SaleModel& sale, const LineSums& lines);
// The lines are the sale's live lines.
APP_EXPORT Figures of(const SaleModel& sale, const QList<SaleItemModel>& lines);

// The part of an invoice's total that was paid in cash: all of a cash invoice, nothing of a credit one, and of any
// other (partial) the amount paid, within 0 and the total. The rest is credit, so the two always add up.
APP_EXPORT double paidPart(const QString& paymentType, double total, double amountPaid);

// A line's quantity in the product's base unit: a carton line counts its factor in pieces.
APP_EXPORT double baseQuantity(const SaleItemModel& line, double quantity);

}  // namespace SaleProfit

// The same rule line by line, as the profit sheet shows one sale: what it earned from the numbers of its lines as
// they stand: each line counts what is left of it after
// partial returns (a line returned in full is left out), at its own price and cost per its own unit. The invoice
// discount is shared over the counted lines in proportion to their revenue, so the sale's profit is what was
// really taken in less the cost.
struct APP_EXPORT ProfitLine {
  SaleItemModel line;
  double remaining = 0;  // in the line's unit
  double revenue = 0;    // price x remaining
  double discount = 0;   // the line's share of the invoice discount
  double cost = 0;       // cost price x remaining
  double profit = 0;     // revenue - discount - cost
  bool hasCost = false;  // the line has a cost price above 0
};

struct APP_EXPORT ProfitSheet {
  QList<ProfitLine> lines;
  double revenue = 0;   // at the lines' prices
  double discount = 0;  // the part of the invoice discount that falls on the counted lines
  double cost = 0;
  double profit = 0;  // revenue - discount - cost
  double margin = 0;  // profit / (revenue - discount) x 100; 0 without net revenue
  bool isLoss() const { return profit < 0; }
  bool someLineWithoutCost() const;

  static ProfitSheet of(const QList<SaleItemModel>& lines, double invoiceDiscount);
};
