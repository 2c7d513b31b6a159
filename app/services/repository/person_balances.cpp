#include "services/repository/person_balances.h"

#include <cmath>

#include "data/models/record_map.h"
#include "services/invoices/vault_ledger.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/sync_operations.h"
#include "services/repository/store_transaction.h"

namespace {

// Balances closer than this are the same amount written twice, not a change worth a sync.
constexpr double kBalanceTolerance = 0.001;

}  // namespace

QCoro::Task<double> PersonBalances::recalculate(QString personId) {
  return StoreTransaction::run(
      m_localDb, [personId](StoreTransaction& transaction) { return recalculate(transaction, personId); });
}

// Only amounts, flags and types are needed, so the documents are summed as they are instead of being turned into
// whole records: a customer's account opens without reading every sale's dates.
double PersonBalances::recalculate(StoreTransaction& transaction, const QString& personId) {
  std::optional<PersonModel> person = transaction.person(personId);
  if (!person) return 0.0;
  const bool isCustomer = person->type == VaultLedger::kCustomer;

  double balance = person->openingBalance;
  const char* personKey = isCustomer ? "customer_id" : "supplier_id";
  for (const QJsonObject& invoice :
       transaction.liveDocuments(isCustomer ? CacheTable::kSales : CacheTable::kPurchases)) {
    if (RecordMap::text(invoice, personKey) != personId || RecordMap::trueOnlyFlag(invoice, "is_return")) continue;
    if (isCustomer && RecordMap::trueOnlyFlag(invoice, "is_quotation")) continue;
    balance += RecordMap::amount(invoice, "total");
  }
  for (const QJsonObject& row : transaction.liveDocuments(CacheTable::kVault)) {
    if (RecordMap::text(row, "person_id") != personId) continue;
    balance += VaultLedger::balanceChange(RecordMap::strictText(row, "type", QStringLiteral("deposit")),
                                          RecordMap::amount(row, "amount"), isCustomer);
  }

  if (std::abs(balance - person->balance) > kBalanceTolerance) {
    person->balance = balance;
    transaction.cacheAndQueue(CacheTable::kPersons, SyncOperation::kUpsert, personId, person->toMap());
  }
  return balance;
}
