#include "services/repository/snapshot_backfill.h"

#include <QCoroSignal>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>

#include "core/detach.h"
#include "core/logging.h"
#include "data/models/record_map.h"
#include "services/invoices/invoice_kind.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/local_store.h"
#include "services/repository/record_lists.h"
#include "services/rules/vault_ledger.h"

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

// Replays the person's history from the opening balance, oldest first, and adds the snapshots that are missing. The
// effects are those of the balance recalculation, so the last snapshot of a person is the balance the
// recalculation stores: an invoice moves the balance by its total (a returned one by nothing) together with its own
// payment rows, and every other row by its ledger effect. `mine` are the person's live invoices in cache order
// (quotations left out), `personRows` the person's live ledger rows as the ledger lists them.
template <typename Invoice>
void walkPerson(const PersonModel& person, const QList<Invoice>& mine, const QList<VaultTransactionModel>& personRows,
                QList<SnapshotWrite>& writes) {
  using K = InvoiceKind<Invoice>;
  if (mine.isEmpty() && personRows.isEmpty()) return;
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

// The persons of a kind whose records were marked, each walked whole: their invoices and rows come from the
// indexes by person. A person that is not cached, deleted or of the other kind is left alone.
template <typename Invoice>
void walkPersons(LocalStore& store, const QSet<QString>& personIds, QList<SnapshotWrite>& writes) {
  using K = InvoiceKind<Invoice>;
  const QString& type = K::kCustomer ? VaultLedger::kCustomer : VaultLedger::kSupplier;
  for (const QString& id : personIds) {
    const std::optional<QJsonObject> document = store.cache.getCachedRecordById(CacheTable::kPersons, id);
    if (!document) continue;
    const PersonModel person = PersonModel::fromMap(*document);
    if (person.type != type) continue;
    QList<Invoice> mine = store.cache.getTypedRecords<Invoice>(K::table(), false, id);
    mine.removeIf([&id](const Invoice& invoice) { return K::person(invoice) != id || K::isQuotation(invoice); });
    QList<VaultTransactionModel> rows =
        store.cache.getTypedRecords<VaultTransactionModel>(CacheTable::kVault, false, id, &RecordLists::ledgerOrder);
    rows.removeIf([&id](const VaultTransactionModel& row) { return row.personId != id; });
    walkPerson(person, mine, rows, writes);
  }
}

// A live invoice without a person has no ledger: its snapshot is what it left unpaid.
template <typename Invoice>
void walkIn(const Invoice& invoice, QList<SnapshotWrite>& writes) {
  using K = InvoiceKind<Invoice>;
  if (invoice.isDeleted || K::isQuotation(invoice) || invoice.previousBalance || !invoice.id) return;
  const double unpaid = invoice.total - invoice.amountPaid;
  writes << SnapshotWrite{K::table(), *invoice.id, 0.0, invoice.isReturn ? -unpaid : unpaid};
}

// One slice of the walk as one job of the store: the first marked records, the persons they belong to (each walked
// whole), the snapshots written (only the two keys, into each document as it is now), and those marks cleared.
// Returns whether anything was marked.
bool walkSlice(LocalStore& store) {
  const QList<std::pair<QString, QString>> marked = store.snapshotMarks.due(SnapshotBackfill::kMarksPerSlice);
  if (marked.isEmpty()) return false;
  qCInfo(lcRepository).noquote() << "[LocalRepository]"
                                 << "Filling in the missing balance snapshots of" << marked.size() << "records";
  for (const QString& table : {CacheTable::kSales, CacheTable::kPurchases, CacheTable::kVault})
    store.cache.loadTable(table);

  QSet<QString> customers;
  QSet<QString> suppliers;
  QList<SnapshotWrite> writes;
  for (const auto& [table, id] : marked) {
    const std::optional<QJsonObject> document = store.cache.getCachedRecordById(table, id);
    if (!document) continue;
    if (table == CacheTable::kSales) {
      const SaleModel sale = SaleModel::fromMap(*document);
      if (hasText(sale.customerId))
        customers << *sale.customerId;
      else
        walkIn(sale, writes);
    } else if (table == CacheTable::kPurchases) {
      const PurchaseModel purchase = PurchaseModel::fromMap(*document);
      if (hasText(purchase.supplierId))
        suppliers << *purchase.supplierId;
      else
        walkIn(purchase, writes);
    } else if (const std::optional<QString> personId = RecordMap::text(*document, "person_id"); hasText(personId)) {
      // The person's kind decides the pass; the pass checks it again.
      customers << *personId;
      suppliers << *personId;
    }
  }
  walkPersons<SaleModel>(store, customers, writes);
  walkPersons<PurchaseModel>(store, suppliers, writes);

  for (const SnapshotWrite& write : writes) {
    std::optional<QJsonObject> document = store.cache.getCachedRecordById(write.table, write.id);
    if (!document || !VaultLedger::lacksSnapshot(*document)) continue;
    document->insert(QStringLiteral("previous_balance"), write.previous);
    document->insert(QStringLiteral("balance_after"), write.after);
    store.cache.updateCacheRecord(write.table, write.id, *document);
  }
  store.snapshotMarks.clear(marked);
  qCInfo(lcRepository).noquote() << "[LocalRepository]"
                                 << "Filled in" << writes.size() << "balance snapshots";
  return true;
}

}  // namespace

QCoro::Task<> SnapshotBackfill::run() {
  QPointer<SnapshotBackfill> self(this);
  if (m_running) {
    // A reader that found a record without its snapshot reads it again once the walk under way has passed it.
    co_await qCoro(this, &SnapshotBackfill::runEnded);
    co_return;
  }
  m_running = true;
  try {
    // A slice a job: whatever the screens asked of the store meanwhile runs between two slices.
    for (bool walked = true; walked;) {
      walked = co_await m_localDb.runInTransaction(&walkSlice);
      if (!self) co_return;
    }
    m_done = true;
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Filling in the balance snapshots failed:" << error.what();
  }
  if (!self) co_return;
  m_running = false;
  emit runEnded();
}

void SnapshotBackfill::startSoon() {
  QTimer::singleShot(0, this, [this] {
    if (!m_done && !m_running) detach(run(), lcRepository(), QStringLiteral("LocalRepository: snapshot backfill"));
  });
}
