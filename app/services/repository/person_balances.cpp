#include "services/repository/person_balances.h"

#include <cmath>
#include <optional>

#include "core/logging.h"
#include "core/utils/date_time.h"
#include "data/models/record_map.h"
#include "services/rules/vault_ledger.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/sync_operations.h"
#include "services/localdb/store_transaction.h"

namespace {

// Balances closer than this are the same amount written twice, not a change worth a sync.
constexpr double kBalanceTolerance = 0.001;

struct Recalculated {
  double stored;   // as the person's document holds it
  double balance;  // as the person's invoices and ledger rows give it
};

// Reads only. Only amounts, flags and types are needed, so the documents are summed as they are instead of being
// turned into whole records: a customer's account opens without reading every sale's dates. The person's invoices
// and rows come from the indexes by person, not from a pass over the tables. None for a person that is not cached.
std::optional<Recalculated> ledgerBalance(StoreTransaction& transaction, const QString& personId) {
  const std::optional<PersonModel> person = transaction.person(personId);
  if (!person) return std::nullopt;
  const bool isCustomer = person->type == VaultLedger::kCustomer;

  double balance = person->openingBalance;
  const char* personKey = isCustomer ? "customer_id" : "supplier_id";
  for (const QJsonObject& invoice :
       transaction.liveGroupDocuments(isCustomer ? CacheTable::kSales : CacheTable::kPurchases, personId)) {
    if (RecordMap::text(invoice, personKey) != personId || RecordMap::trueOnlyFlag(invoice, "is_return")) continue;
    if (isCustomer && RecordMap::trueOnlyFlag(invoice, "is_quotation")) continue;
    balance += RecordMap::amount(invoice, "total");
  }
  for (const QJsonObject& row : transaction.liveGroupDocuments(CacheTable::kVault, personId)) {
    if (RecordMap::text(row, "person_id") != personId) continue;
    balance += VaultLedger::balanceChange(RecordMap::strictText(row, "type", QStringLiteral("deposit")),
                                          RecordMap::amount(row, "amount"), isCustomer);
  }
  return Recalculated{person->balance, balance};
}

// Only the balance and its time change, and only they travel: the person's name or phone may have been edited on
// another device since this one last pulled it, and an upsert of the whole person would undo that edit.
void storeBalance(StoreTransaction& transaction, const QString& personId, const Recalculated& recalculated) {
  if (std::abs(recalculated.balance - recalculated.stored) <= kBalanceTolerance) return;
  const QJsonObject payload{{QStringLiteral("balance"), recalculated.balance},
                            {QStringLiteral("updated_at"), DateTime::now().toIsoString()}};
  QJsonObject document = transaction.document(CacheTable::kPersons, personId).value_or(QJsonObject());
  for (auto it = payload.begin(); it != payload.end(); ++it) document.insert(it.key(), it.value());
  transaction.cacheAndQueue(CacheTable::kPersons, SyncOperation::kUpdate, personId, document, payload);
}

}  // namespace

QCoro::Task<double> PersonBalances::recalculate(QString personId) {
  return StoreTransaction::run(
      m_localDb, [personId](StoreTransaction& transaction) { return recalculate(transaction, personId); });
}

// A person whose documents cannot be read stays due, logged, and holds up no one else: it is tried again with the
// next invoice and at the next start.
QCoro::Task<> PersonBalances::recalculateDue() {
  return StoreTransaction::run(m_localDb, [](StoreTransaction& transaction) {
    for (const QString& personId : transaction.balancesDue()) {
      std::optional<Recalculated> recalculated;
      try {
        recalculated = ledgerBalance(transaction, personId);
      } catch (const std::exception& error) {
        qCWarning(lcRepository).noquote()
            << "[LocalRepository]"
            << "The balance of person" << personId << "could not be recalculated; it stays due:" << error.what();
        continue;
      }
      transaction.clearBalanceDue(personId);
      if (recalculated) storeBalance(transaction, personId, *recalculated);
    }
  });
}

double PersonBalances::recalculate(StoreTransaction& transaction, const QString& personId) {
  transaction.clearBalanceDue(personId);
  const std::optional<Recalculated> recalculated = ledgerBalance(transaction, personId);
  if (!recalculated) return 0.0;
  storeBalance(transaction, personId, *recalculated);
  return recalculated->balance;
}
