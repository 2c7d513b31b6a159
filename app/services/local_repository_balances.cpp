#include <cmath>

#include "services/local_db_service.h"
#include "services/local_repository.h"
#include "services/local_repository_common.h"
#include "services/vault_ledger.h"

namespace {

// Balances closer than this are the same amount written twice, not a change worth a sync.
constexpr double kBalanceTolerance = 0.001;

}  // namespace

QCoro::Task<> LocalRepository::addTransaction(VaultTransactionModel row) {
  if (!row.id) row.id = newId();
  stampCreator(row.createdBy, row.createdByName);
  if (row.personId && !row.balanceAfter) {
    const std::optional<PersonModel> person = co_await getPerson(*row.personId);
    if (person) {
      if (!row.previousBalance) row.previousBalance = person->balance;
      row.balanceAfter = *row.previousBalance +
                         VaultLedger::snapshotChange(row.type, row.amount, person->type == VaultLedger::kCustomer);
    }
  }
  co_await cacheAndQueue(RepoTable::kVault, RepoOperation::kUpsert, *row.id, row.toMap());
}

// Opening balance, plus every live invoice of the person (a customer's quotations and returned sales, a supplier's
// returned purchases left out; what was paid counts through its vault row), plus the person's ledger rows.
QCoro::Task<double> LocalRepository::recalculatePersonBalance(QString personId) {
  std::optional<PersonModel> person = co_await getPerson(personId);
  if (!person) co_return 0.0;
  const bool isCustomer = person->type == VaultLedger::kCustomer;

  double balance = person->openingBalance;
  if (isCustomer) {
    const QList<SaleModel> sales = co_await getSales(personId);
    for (const SaleModel& sale : sales)
      if (!sale.isQuotation && !sale.isReturn) balance += sale.total;
  } else {
    const QList<PurchaseModel> purchases = co_await getPurchases(personId);
    for (const PurchaseModel& purchase : purchases)
      if (!purchase.isReturn) balance += purchase.total;
  }
  const QList<VaultTransactionModel> rows = co_await getTransactions(personId);
  for (const VaultTransactionModel& row : rows) balance += VaultLedger::balanceChange(row.type, row.amount, isCustomer);

  if (std::abs(balance - person->balance) > kBalanceTolerance) {
    person->balance = balance;
    co_await updatePerson(std::move(*person));
  }
  co_return balance;
}
