#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/utils/date_time.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"

// What the finance lists' reports are laid out from, as the expenses, vault and people screens hand it over.

// The expenses the screen lists and the period label it composed from its filter.
struct ExpensesReportInput {
  QList<ExpenseModel> expenses;
  QString periodLabel;
};

// The vault rows the screen lists (archived ones too when it shows them), its period and the vault's balance now.
// The period's income and expense are summed from the listed rows by the one cash rule, archived rows left out.
struct VaultReportInput {
  QList<VaultTransactionModel> rows;
  std::optional<DateTime> start;
  std::optional<DateTime> end;
  double balance = 0;
};

// The customers or suppliers a people list shows, with their balances.
struct BalancesReportInput {
  QList<PersonModel> persons;
  bool suppliers = false;
};
