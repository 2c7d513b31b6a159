/*
 * Derives the id of an expense's reversal row and finds the vault row that belongs to an expense,
 * by its id first and by its title second.
 */
#include "services/rules/expense_rows.h"

#include <QUuid>

#include "services/rules/vault_ledger.h"

namespace {

// A name-based UUID's namespace of our own, for ids worked out from another record's id.
const QUuid kReversalNamespace(QStringLiteral("{6f1c2d7e-93a4-4b0e-8c55-2e7d0a9b4f31}"));

}  // namespace

// A version 5 UUID hashes namespace and name, so changing the namespace would give known expenses
// new reversal ids.
QString ExpenseRows::reversalId(const QString& expenseId) {
  return QUuid::createUuidV5(kReversalNamespace, expenseId).toString(QUuid::WithoutBraces);
}

std::optional<VaultTransactionModel> ExpenseRows::ownRow(const ExpenseModel& expense,
                                                         const QList<VaultTransactionModel>& rows) {
  // Deleted rows match here too, which keeps a deleted own row from being passed over for another
  // with the same title.
  for (const VaultTransactionModel& row : rows)
    if (expense.id && row.notes == expense.id && row.type == VaultLedger::kExpense) return row;
  for (const VaultTransactionModel& row : rows)
    if (!row.isDeleted && row.type == VaultLedger::kExpense && row.title == kTitlePrefix + expense.title &&
        (!row.notes || row.notes->isEmpty()))
      return row;
  return std::nullopt;
}
