/*
 * Turns an amount into a signed balance change: debt types and, for snapshots, discounts ignore
 * the amount's own sign, while the rest is negated for customers.
 */
#include "services/vault_ledger.h"

#include <cmath>

namespace VaultLedger {

double balanceChange(const QString& type, double amount, bool isCustomer) {
  if (type == kDebtIncrease) return std::abs(amount);
  if (type == kDebtDecrease) return -std::abs(amount);
  return isCustomer ? -amount : amount;
}

double snapshotChange(const QString& type, double amount, bool isCustomer) {
  if (type == kDiscount) return -std::abs(amount);
  return balanceChange(type, amount, isCustomer);
}

}  // namespace VaultLedger
