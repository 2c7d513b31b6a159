#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/invoices/sale_item_model.h"

// What one sale earned, from the numbers of its lines as they stand: each line counts what is left of it after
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

struct APP_EXPORT SaleProfit {
  QList<ProfitLine> lines;
  double revenue = 0;   // at the lines' prices
  double discount = 0;  // the part of the invoice discount that falls on the counted lines
  double cost = 0;
  double profit = 0;  // revenue - discount - cost
  double margin = 0;  // profit / (revenue - discount) x 100; 0 without net revenue
  bool isLoss() const { return profit < 0; }
  bool someLineWithoutCost() const;

  static SaleProfit of(const QList<SaleItemModel>& lines, double invoiceDiscount);
};
