#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "app_export.h"
#include "data/models/catalogue/vault_transaction_model.h"

// The cash box's figures from its rows, for every reader (the vault screen's cards and breakdown, the reports):
// only live cash rows count (VaultLedger::isCash), and a reversal of an expense or a purchase return lowers the money
// out rather than adding to the money in, so the breakdown's maps add up to the period's two totals.
namespace VaultFigures {

struct APP_EXPORT Totals {
  double income = 0;
  double expense = 0;
};

// Labels in the order of their first row, each with its sum.
using Labelled = QList<QPair<QString, double>>;

struct APP_EXPORT Breakdown {
  Labelled income;
  Labelled expense;
};

APP_EXPORT bool counts(const VaultTransactionModel& row);

// What the box holds: the sum of the live cash rows.
APP_EXPORT double balance(const QList<VaultTransactionModel>& rows);

APP_EXPORT Totals totals(const QList<VaultTransactionModel>& rows);

// The totals by label ("مبيعات نقدي", "دفعات موردين", ...).
APP_EXPORT Breakdown breakdown(const QList<VaultTransactionModel>& rows);

}  // namespace VaultFigures
