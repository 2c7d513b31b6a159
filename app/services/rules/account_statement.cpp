/*
 * Turns signed balance changes into statement lines and assembles them into a statement. Callers
 * make lines with line(), gather them in any order and hand them to build(), which works out the
 * opening balance, cuts to the period, sorts, totals and only then drops the tiny lines.
 */
#include "services/rules/account_statement.h"

#include <algorithm>
#include <cmath>

namespace StatementKinds {

// Any other kind, the cash refund among them, gets 5 and so sorts last within its moment.
int priority(const QString& kind) {
  if (kind == kInvoice) return 1;
  if (kind == kDebtIncrease) return 2;
  if (kind == kReturn) return 3;
  if (kind == kInvoicePayment || kind == kPayment || kind == kSettlementDiscount || kind == kDebtDecrease) return 4;
  return 5;
}

}  // namespace StatementKinds

namespace AccountStatements {

namespace {
// Lines this small are not printed, as the ledgers do not list such rows; they still count in every balance.
constexpr double kHiddenAmount = 0.001;
}  // namespace

std::optional<StatementItemModel> line(const DateTime& date, const QString& description, const QString& kind,
                                       double change) {
  if (change == 0) return std::nullopt;
  StatementItemModel item{date, description, kind};
  // A change of -30 becomes a debit of 30, so change() gives -30 back.
  if (change > 0)
    item.credit = change;
  else
    item.debit = -change;
  return item;
}

double balanceBefore(double openingBalance, const QList<StatementItemModel>& items, const DateTime& moment) {
  double balance = openingBalance;
  for (const StatementItemModel& item : items)
    if (item.date < moment) balance += item.change();
  return balance;
}

AccountStatement build(double openingBalance, QList<StatementItemModel> items, QList<StatementReturnModel> returns,
                       const std::optional<Period>& period) {
  AccountStatement statement;
  statement.opening = openingBalance;
  if (period) {
    // Must run before the lines outside the period are removed, since the earlier ones make up
    // this balance.
    statement.opening = balanceBefore(openingBalance, items, DateTime::fromQDateTime(period->start));
    const auto outside = [&period](const DateTime& date) { return !period->contains(date); };
    items.removeIf([&outside](const StatementItemModel& item) { return outside(item.date); });
    returns.removeIf([&outside](const StatementReturnModel& row) { return outside(row.date); });
  }
  // Stable, so lines with the same date and priority keep the order they came in.
  std::stable_sort(items.begin(), items.end(), [](const StatementItemModel& a, const StatementItemModel& b) {
    if (a.date != b.date) return a.date < b.date;
    return StatementKinds::priority(a.kind) < StatementKinds::priority(b.kind);
  });
  std::stable_sort(returns.begin(), returns.end(),
                   [](const StatementReturnModel& a, const StatementReturnModel& b) { return a.date > b.date; });
  statement.final = statement.opening;
  // Summed before the tiny lines go: opening 100 with lines of 50 and -0.0005 ends on 149.9995,
  // though only the 50 is listed.
  for (const StatementItemModel& item : items) statement.final += item.change();
  items.removeIf([](const StatementItemModel& item) { return std::abs(item.change()) <= kHiddenAmount; });
  statement.items = std::move(items);
  statement.returns = std::move(returns);
  return statement;
}

}  // namespace AccountStatements
