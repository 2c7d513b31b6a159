/*
 * Turns a vault row's type, amount and person kind into a balance change, then uses that change
 * for both the stored snapshot and the displayed sign. balanceChange is the base and
 * snapshotChange overrides it for discounts; fillSnapshot and effectOf both go through
 * snapshotChange, so the two follow one rule. The functions keep no state.
 */
#include "services/rules/vault_ledger.h"

#include <cmath>

namespace VaultLedger {

double balanceChange(const QString& type, double amount, bool isCustomer) {
  if (type == kDebtIncrease) return std::abs(amount);
  if (type == kDebtDecrease) return -std::abs(amount);
  // A customer paying 200 into the box (amount 200) gives -200; a supplier paid 200 out of it
  // (amount -200) also gives -200.
  return isCustomer ? -amount : amount;
}

double snapshotChange(const QString& type, double amount, bool isCustomer) {
  if (type == kDiscount) return -std::abs(amount);
  return balanceChange(type, amount, isCustomer);
}

bool isCash(const QString& type) {
  return type != kDiscount && type != kDebtIncrease && type != kDebtDecrease && type != kExtraDebt;
}

bool lacksSnapshot(const QJsonObject& document) {
  const QJsonValue previous = document.value(QLatin1String("previous_balance"));
  return previous.isUndefined() || previous.isNull();
}

void fillSnapshot(VaultTransactionModel& row, const std::optional<PersonModel>& person) {
  if (!person) return;
  // A starting balance already on the row wins over the person's stored one, while balanceAfter is
  // overwritten either way.
  if (!row.previousBalance) row.previousBalance = person->balance;
  row.balanceAfter = *row.previousBalance + snapshotChange(row.type, row.amount, person->type == kCustomer);
}

Effect effectOf(const QString& type, double amount, bool isCustomer) {
  // A change of exactly 0 counts as Lowers.
  return snapshotChange(type, amount, isCustomer) > 0 ? Effect::Raises : Effect::Lowers;
}

Effect effectOfBalance(double balance) {
  constexpr double kSettled = 0.001;  // closer to 0 than this, nothing is owed
  return balance > kSettled ? Effect::Raises : Effect::Lowers;
}

QString toneOf(Effect effect) {
  return effect == Effect::Raises ? kRaisesTone : kLowersTone;
}

QString signedText(Effect effect, const QString& magnitude) {
  return QChar(0x202A) + (effect == Effect::Raises ? QStringLiteral("+ ") : QStringLiteral("\u2212 ")) + magnitude +
         QChar(0x202C);
}

}  // namespace VaultLedger
