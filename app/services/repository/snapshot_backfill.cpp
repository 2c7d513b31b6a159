#include "services/repository/snapshot_backfill.h"

#include <QHash>
#include <QPointer>
#include <algorithm>

#include "core/logging.h"
#include "data/models/record_map.h"
#include "services/invoices/invoice_kind.h"
#include "services/invoices/vault_ledger.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/record_lists.h"

namespace {

bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

// One entry of a person's timeline: an invoice (with the payment rows that belong to it) or a ledger row.
struct TimelineEvent {
  DateTime date;
  double effect = 0;
  qsizetype invoice = -1;
  qsizetype row = -1;
};

// A snapshot the walk found missing.
struct SnapshotWrite {
  QString table;
  QString id;
  double previous = 0;
  double after = 0;
};

// All snapshots are written in one job. Only the two snapshot keys of the document as it is now are written, so
// that a change another task made to the record since the walk read it is kept; a record that has meanwhile got
// its snapshot is left alone.
QCoro::Task<> writeSnapshots(LocalDbService& db, QList<SnapshotWrite> writes) {
  return db.runInTransaction([writes = std::move(writes)](LocalStore& store) {
    for (const SnapshotWrite& write : writes) {
      std::optional<QJsonObject> document = store.cache.getCachedRecordById(write.table, write.id);
      if (!document || !VaultLedger::lacksSnapshot(*document)) continue;
      document->insert(QStringLiteral("previous_balance"), write.previous);
      document->insert(QStringLiteral("balance_after"), write.after);
      store.cache.updateCacheRecord(write.table, write.id, *document);
    }
  });
}

// Replays each person's history from the opening balance, oldest first, and returns the snapshots that are
// missing. The effects are those of the balance recalculation, so the last snapshot of a person is the balance
// the recalculation stores: an invoice moves the balance by its total (a returned one by nothing) together with
// its own payment rows, and every other row by its ledger effect.
template <typename Invoice>
QList<SnapshotWrite> missingSnapshots(const QList<Invoice>& invoices, const QList<PersonModel>& persons,
                                      const QList<VaultTransactionModel>& rows) {
  using K = InvoiceKind<Invoice>;
  QList<SnapshotWrite> writes;
  // An invoice without a person has no ledger: its snapshot is what it left unpaid.
  for (const Invoice& invoice : invoices) {
    if (hasText(K::person(invoice)) || invoice.previousBalance || !invoice.id) continue;
    const double unpaid = invoice.total - invoice.amountPaid;
    writes << SnapshotWrite{K::table(), *invoice.id, 0.0, invoice.isReturn ? -unpaid : unpaid};
  }

  QHash<QString, QList<Invoice>> invoicesOf;
  for (const Invoice& invoice : invoices)
    if (hasText(K::person(invoice))) invoicesOf[*K::person(invoice)] << invoice;
  QHash<QString, QList<VaultTransactionModel>> rowsOf;
  for (const VaultTransactionModel& row : rows)
    if (hasText(row.personId)) rowsOf[*row.personId] << row;

  for (const PersonModel& person : persons) {
    if (!person.id) continue;
    const QList<Invoice> mine = invoicesOf.value(*person.id);
    const QList<VaultTransactionModel> personRows = rowsOf.value(*person.id);
    if (mine.isEmpty() && personRows.isEmpty()) continue;

    const InvoicePaymentRows payments = K::paymentRows(mine);
    QHash<QString, qsizetype> invoiceById;
    for (qsizetype i = 0; i < mine.size(); ++i)
      if (mine.at(i).id && !invoiceById.contains(*mine.at(i).id)) invoiceById.insert(*mine.at(i).id, i);

    QList<double> invoiceEffects;
    for (const Invoice& invoice : mine) invoiceEffects << (invoice.isReturn ? 0.0 : invoice.total);
    QList<TimelineEvent> timeline;
    QList<TimelineEvent> rowEvents;
    for (qsizetype r = 0; r < personRows.size(); ++r) {
      const VaultTransactionModel& row = personRows.at(r);
      const double effect = VaultLedger::balanceChange(row.type, row.amount, K::kCustomer);
      qsizetype invoice = payments.invoiceOf(row);
      if (invoice < 0 && row.notes) invoice = invoiceById.value(*row.notes, -1);
      if (invoice >= 0)
        invoiceEffects[invoice] += effect;
      else
        rowEvents << TimelineEvent{row.date, effect, -1, r};
    }
    for (qsizetype i = 0; i < mine.size(); ++i) timeline << TimelineEvent{mine.at(i).date, invoiceEffects.at(i), i, -1};
    timeline << rowEvents;
    // Events of the same time keep their order: invoices first, then rows as the ledger lists them.
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const TimelineEvent& a, const TimelineEvent& b) { return a.date < b.date; });

    double balance = person.openingBalance;
    for (const TimelineEvent& event : timeline) {
      const double after = balance + event.effect;
      if (event.invoice >= 0) {
        const Invoice& invoice = mine.at(event.invoice);
        if (!invoice.previousBalance && invoice.id) writes << SnapshotWrite{K::table(), *invoice.id, balance, after};
      } else {
        const VaultTransactionModel& row = personRows.at(event.row);
        if (!row.previousBalance && row.id) writes << SnapshotWrite{CacheTable::kVault, *row.id, balance, after};
      }
      balance = after;
    }
  }
  return writes;
}

template <typename Invoice>
QList<Invoice> liveInvoices(const QList<QJsonObject>& documents) {
  QList<Invoice> invoices;
  for (const QJsonObject& document : documents) {
    Invoice invoice = Invoice::fromMap(document);
    if (!invoice.isDeleted) invoices << std::move(invoice);
  }
  return invoices;
}

struct Ledger {
  QList<PersonModel> persons;
  QList<VaultTransactionModel> rows;
};

// The live persons of a type and every live ledger row, as the ledger lists them. Read for each kind of invoice
// anew: the customers' pass may have given some rows their snapshots.
QCoro::Task<Ledger> readLedger(LocalDbService& db, QString personType) {
  const QList<QJsonObject> persons = co_await db.getCachedRecords(CacheTable::kPersons);
  const QList<QJsonObject> rows = co_await db.getCachedRecords(CacheTable::kVault);
  co_return Ledger{RecordLists::persons(persons, personType), RecordLists::ledgerRows(rows, std::nullopt)};
}

}  // namespace

QCoro::Task<> SnapshotBackfill::run() {
  if (m_running) co_return;
  m_running = true;
  QPointer<SnapshotBackfill> self(this);
  // The store outlives the repository; this object may not, so nothing of it is touched after an await but through
  // `self`.
  LocalDbService& db = m_localDb;
  try {
    const QList<QJsonObject> sales = co_await db.getAllCachedRecords(CacheTable::kSales);
    const QList<QJsonObject> purchases = co_await db.getAllCachedRecords(CacheTable::kPurchases);
    const QList<QJsonObject> vault = co_await db.getAllCachedRecords(CacheTable::kVault);
    const bool salesMissing = std::any_of(sales.cbegin(), sales.cend(), [](const QJsonObject& document) {
      return VaultLedger::lacksSnapshot(document) && !RecordMap::trueOnlyFlag(document, "is_quotation");
    });
    const bool purchasesMissing = std::any_of(purchases.cbegin(), purchases.cend(), VaultLedger::lacksSnapshot);
    const bool vaultMissing = std::any_of(vault.cbegin(), vault.cend(), [](const QJsonObject& document) {
      return VaultLedger::lacksSnapshot(document) && !RecordMap::isAbsent(document.value(QLatin1String("person_id")));
    });

    if (salesMissing || purchasesMissing || vaultMissing) {
      qCInfo(lcRepository).noquote() << "[LocalRepository]"
                                     << "Filling in the missing balance snapshots of invoices and vault rows";
      if (salesMissing || vaultMissing) {
        QList<SaleModel> live = liveInvoices<SaleModel>(sales);
        live.removeIf([](const SaleModel& sale) { return sale.isQuotation; });
        const Ledger ledger = co_await readLedger(db, VaultLedger::kCustomer);
        co_await writeSnapshots(db, missingSnapshots(live, ledger.persons, ledger.rows));
      }
      if (purchasesMissing || vaultMissing) {
        const Ledger ledger = co_await readLedger(db, VaultLedger::kSupplier);
        co_await writeSnapshots(db,
                                missingSnapshots(liveInvoices<PurchaseModel>(purchases), ledger.persons, ledger.rows));
      }
      qCInfo(lcRepository).noquote() << "[LocalRepository]"
                                     << "Filled in the missing balance snapshots";
    }
    if (self) m_done = true;
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Filling in the balance snapshots failed:" << error.what();
  }
  if (self) m_running = false;
}
