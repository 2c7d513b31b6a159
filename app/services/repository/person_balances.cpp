#include "services/repository/person_balances.h"

#include <cmath>

#include "data/models/record_map.h"
#include "services/invoices/vault_ledger.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/record_writer.h"
#include "services/repository/repository_reads.h"

namespace {

// Balances closer than this are the same amount written twice, not a change worth a sync.
constexpr double kBalanceTolerance = 0.001;

}  // namespace

// Only amounts, flags and types are needed, so the documents are summed as they are instead of being turned into
// whole records: a customer's account opens without reading every sale's dates.
QCoro::Task<double> PersonBalances::recalculate(QString personId) {
  std::optional<PersonModel> person = co_await m_reads.getPerson(personId);
  if (!person) co_return 0.0;
  const bool isCustomer = person->type == VaultLedger::kCustomer;

  double balance = person->openingBalance;
  const QList<QJsonObject> invoices =
      co_await m_localDb.getCachedRecords(isCustomer ? CacheTable::kSales : CacheTable::kPurchases);
  const char* personKey = isCustomer ? "customer_id" : "supplier_id";
  for (const QJsonObject& invoice : invoices) {
    if (RecordMap::text(invoice, personKey) != personId || RecordMap::trueOnlyFlag(invoice, "is_return")) continue;
    if (isCustomer && RecordMap::trueOnlyFlag(invoice, "is_quotation")) continue;
    balance += RecordMap::amount(invoice, "total");
  }
  const QList<QJsonObject> rows = co_await m_localDb.getCachedRecords(CacheTable::kVault);
  for (const QJsonObject& row : rows) {
    if (RecordMap::text(row, "person_id") != personId) continue;
    balance += VaultLedger::balanceChange(RecordMap::strictText(row, "type", QStringLiteral("deposit")),
                                          RecordMap::amount(row, "amount"), isCustomer);
  }

  if (std::abs(balance - person->balance) > kBalanceTolerance) {
    person->balance = balance;
    co_await m_records.upsertPerson(std::move(*person));
  }
  co_return balance;
}
