/*
 * Sums vault rows into a cash balance, income and expense totals, and the same two sides split by
 * label. counts() is the shared gate: deleted rows and types that are not cash enter none of the
 * figures. totals() and breakdown() sort rows by the same three branches, which must stay alike
 * for the labelled amounts to add up to the totals. Income less expense then equals balance(),
 * apart from floating-point rounding.
 */
#include "services/rules/vault_figures.h"

#include <cmath>

#include "services/rules/vault_ledger.h"

namespace {

const QString kExpenseReversal = QStringLiteral("expense_reversal");
const QString kPurchaseReturn = QStringLiteral("purchase_return");

// Rows that give money back against what went out.
bool lowersExpense(const QString& type) {
  return type == kExpenseReversal || type == kPurchaseReturn;
}

QString incomeLabel(const QString& type) {
  if (type == QStringLiteral("sale")) return QStringLiteral("مبيعات نقدي");
  if (type == QStringLiteral("initial_capital")) return QStringLiteral("رأس المال");
  if (type == QStringLiteral("add_cash")) return QStringLiteral("دخل إضافي");
  if (type == QStringLiteral("payment")) return QStringLiteral("تحصيلات عملاء");
  return QStringLiteral("إيرادات أخرى");
}

QString expenseLabel(const QString& type) {
  // A reversal shares the label of the expense, so add() nets them in one entry: 100 spent and 30
  // reversed show as 70.
  if (type == VaultLedger::kExpense || type == kExpenseReversal) return QStringLiteral("مصروفات عامة");
  if (type == kPurchaseReturn) return QStringLiteral("مرتجعات مشتريات نقدي");
  if (type == QStringLiteral("purchase")) return QStringLiteral("مشتريات نقدي");
  if (type == QStringLiteral("withdraw_cash")) return QStringLiteral("سحوبات متنوعة");
  // The sign of the amount picks the label function, so "payment" reads as customer collections
  // when positive and as supplier payments here.
  if (type == QStringLiteral("payment")) return QStringLiteral("دفعات موردين");
  if (type == QStringLiteral("sale_return") || type == QStringLiteral("return"))
    return QStringLiteral("مرتجعات مبيعات نقدي");
  return QStringLiteral("مصروفات أخرى");
}

// The label is the key, and entries stay in the order their labels first appear. The amount may be
// negative.
void add(VaultFigures::Labelled& labelled, const QString& label, double amount) {
  for (auto& entry : labelled) {
    if (entry.first != label) continue;
    entry.second += amount;
    return;
  }
  labelled.append({label, amount});
}

}  // namespace

namespace VaultFigures {

bool counts(const VaultTransactionModel& row) {
  return !row.isDeleted && VaultLedger::isCash(row.type);
}

double balance(const QList<VaultTransactionModel>& rows) {
  double sum = 0;
  for (const VaultTransactionModel& row : rows)
    if (counts(row)) sum += row.amount;
  return sum;
}

Totals totals(const QList<VaultTransactionModel>& rows) {
  Totals result;
  for (const VaultTransactionModel& row : rows) {
    if (!counts(row)) continue;
    // Tested before the sign: these rows bring money in, and a positive amount would otherwise
    // count as income instead of lowering the expense.
    if (lowersExpense(row.type))
      result.expense -= row.amount;
    else if (row.amount > 0)
      result.income += row.amount;
    else
      result.expense += std::abs(row.amount);
  }
  return result;
}

Breakdown breakdown(const QList<VaultTransactionModel>& rows) {
  Breakdown result;
  for (const VaultTransactionModel& row : rows) {
    if (!counts(row)) continue;
    // A purchase return has a label of its own, so its entry is negative when its amount is
    // positive. A row of amount 0 takes the last branch and can open an expense entry of 0.
    if (lowersExpense(row.type))
      add(result.expense, expenseLabel(row.type), -row.amount);
    else if (row.amount > 0)
      add(result.income, incomeLabel(row.type), row.amount);
    else
      add(result.expense, expenseLabel(row.type), std::abs(row.amount));
  }
  return result;
}

}  // namespace VaultFigures
