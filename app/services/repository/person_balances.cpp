#include "services/repository/person_balances.h"

#include <cmath>
#include <optional>
#include <type_traits>

#include "core/logging.h"
#include "core/utils/date_time.h"
#include "data/models/invoices/invoice_record_fields.h"
#include "data/models/record_map.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/store_transaction.h"
#include "services/localdb/sync_operations.h"
#include "services/rules/vault_ledger.h"

namespace {

// Balances closer than this are the same amount written twice, not a change worth a sync.
constexpr double kBalanceTolerance = 0.001;

struct Recalculated {
  double stored;   // as the person's document holds it
  double balance;  // as the person's invoices and ledger rows give it
};

// The person's invoices and ledger rows summed from their typed records, which the table's copy keeps once built:
// no document is decoded or read again for a record already read. Throws when a record's reader refuses it.
template <typename Invoice>
double typedBalance(StoreTransaction& transaction, const QString& table, const QString& personId,
                    const PersonModel& person) {
  using Kind = InvoiceRecordKind<Invoice>;
  const bool isCustomer = std::is_same_v<Invoice, SaleModel>;
  double balance = person.openingBalance;
  for (const Invoice& invoice : transaction.liveGroupRecords<Invoice>(table, personId)) {
    if (invoice.*Kind::kPerson != personId || invoice.isReturn) continue;
    if constexpr (std::is_same_v<Invoice, SaleModel>) {
      if (invoice.isQuotation) continue;
    }
    balance += invoice.total;
  }
  for (const VaultTransactionModel& row :
       transaction.liveGroupRecords<VaultTransactionModel>(CacheTable::kVault, personId)) {
    if (row.personId != personId) continue;
    balance += VaultLedger::balanceChange(row.type, row.amount, isCustomer);
  }
  return balance;
}

// The same sum from the documents as they are, which reads only amounts, flags and types: a record that its reader
// refuses for another field (a date) still counts.
double documentBalance(StoreTransaction& transaction, const QString& personId, const PersonModel& person) {
  const bool isCustomer = person.type == VaultLedger::kCustomer;
  double balance = person.openingBalance;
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
  return balance;
}

// Reads only. The typed records and the documents give the same sum (the readers read these fields by the same
// rules); the documents are read only when a record of the person cannot be typed. The person's invoices and rows
// come from the indexes by person, not from a pass over the tables. None for a person that is not cached.
std::optional<Recalculated> ledgerBalance(StoreTransaction& transaction, const QString& personId) {
  const std::optional<PersonModel> person = transaction.person(personId);
  if (!person) return std::nullopt;
  double balance = 0;
  try {
    balance = person->type == VaultLedger::kCustomer
                  ? typedBalance<SaleModel>(transaction, CacheTable::kSales, personId, *person)
                  : typedBalance<PurchaseModel>(transaction, CacheTable::kPurchases, personId, *person);
  } catch (const std::exception&) {
    balance = documentBalance(transaction, personId, *person);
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
