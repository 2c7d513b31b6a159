#pragma once

#include <QString>

#include "app_export.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/sale_model.h"

// How the customer account screen reads its figures and rows: the balance card, a ledger row's look, sign and title,
// and a sale's state and the actions its sheet offers. Pure, so each rule is tested without a screen.
namespace CustomerAccountRules {

// The third summary card: what the balance means for the shop.
struct BalanceCard {
  QString label;
  QString tone;  // the ledger tone of the balance (VaultLedger::toneOf)
};
APP_EXPORT BalanceCard balanceCard(double balance);

// A ledger row's icon tile.
struct RowLook {
  QString tone;  // "green", "amber", "red", "pink", "indigo"
  QString icon;  // a Material icon code point
};
APP_EXPORT RowLook rowLook(const QString& type, double amount);

// A row's title as the ledger shows it: the main text relabelled by kind (refunds first), and the detail line.
struct RowTitle {
  QString main;
  QString detail;
};
APP_EXPORT RowTitle rowTitle(const VaultTransactionModel& row, const QString& customerName);

// A sale's state in its card and sheet, and what the sheet offers.
struct SaleState {
  QString label;
  QString tone;  // "grey", "red", "orange", "purple" or "green"
  bool canPrint = false;
  bool canEdit = false;  // editing, returning in full, returning a line
};
APP_EXPORT SaleState saleState(const SaleModel& sale);

}  // namespace CustomerAccountRules
