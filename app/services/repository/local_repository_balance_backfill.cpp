#include <QPointer>
#include <algorithm>

#include "core/logging.h"
#include "data/models/record_map.h"
#include "services/invoices/invoice_payment_rows.h"
#include "services/invoices/vault_ledger.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/repository/local_repository_common.h"

namespace {

bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

template <typename Invoice>
struct Ledger;

template <>
struct Ledger<SaleModel> {
  static constexpr bool kCustomer = true;
  static const QString& table() { return RepoTable::kSales; }
  static const std::optional<QString>& person(const SaleModel& sale) { return sale.customerId; }
  static InvoicePaymentRows paymentRows(const QList<SaleModel>& sales) { return InvoicePaymentRows::ofSales(sales); }
};

template <>
struct Ledger<PurchaseModel> {
  static constexpr bool kCustomer = false;
  static const QString& table() { return RepoTable::kPurchases; }
  static const std::optional<QString>& person(const PurchaseModel& purchase) { return purchase.supplierId; }
  static InvoicePaymentRows paymentRows(const QList<PurchaseModel>& purchases) {
    return InvoicePaymentRows::ofPurchases(purchases);
  }
};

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
QCoro::Task<> writeSnapshots(LocalDbService* db, QList<SnapshotWrite> writes) {
  return db->runInTransaction([writes = std::move(writes)](LocalStore& store) {
    for (const SnapshotWrite& write : writes) {
      std::optional<QJsonObject> document = store.cache.getCachedRecordById(write.table, write.id);
      if (!document || !lacksBalanceSnapshot(*document)) continue;
      document->insert(QStringLiteral("previous_balance"), write.previous);
      document->insert(QStringLiteral("balance_after"), write.after);
      store.cache.updateCacheRecord(write.table, write.id, *document);
    }
  });
}

// Replays each person's history from the opening balance, oldest first, and writes the snapshots that are
// missing. The effects are those of the balance recalculation, so the last snapshot of a person is the balance
// the recalculation stores: an invoice moves the balance by its total (a returned one by nothing) together with
// its own payment rows, and every other row by its ledger effect.
template <typename Invoice>
QList<SnapshotWrite> missingSnapshots(const QList<Invoice>& invoices, const QList<PersonModel>& persons,
                                      const QList<VaultTransactionModel>& rows) {
  using L = Ledger<Invoice>;
  QList<SnapshotWrite> writes;
  // An invoice without a person has no ledger: its snapshot is what it left unpaid.
  for (const Invoice& invoice : invoices) {
    if (hasText(L::person(invoice)) || invoice.previousBalance || !invoice.id) continue;
    const double unpaid = invoice.total - invoice.amountPaid;
    writes << SnapshotWrite{L::table(), *invoice.id, 0.0, invoice.isReturn ? -unpaid : unpaid};
  }

  QHash<QString, QList<Invoice>> invoicesOf;
  for (const Invoice& invoice : invoices)
    if (hasText(L::person(invoice))) invoicesOf[*L::person(invoice)] << invoice;
  QHash<QString, QList<VaultTransactionModel>> rowsOf;
  for (const VaultTransactionModel& row : rows)
    if (hasText(row.personId)) rowsOf[*row.personId] << row;

  for (const PersonModel& person : persons) {
    if (!person.id) continue;
    const QList<Invoice> mine = invoicesOf.value(*person.id);
    const QList<VaultTransactionModel> personRows = rowsOf.value(*person.id);
    if (mine.isEmpty() && personRows.isEmpty()) continue;

    const InvoicePaymentRows payments = L::paymentRows(mine);
    QHash<QString, qsizetype> invoiceById;
    for (qsizetype i = 0; i < mine.size(); ++i)
      if (mine.at(i).id && !invoiceById.contains(*mine.at(i).id)) invoiceById.insert(*mine.at(i).id, i);

    QList<double> invoiceEffects;
    for (const Invoice& invoice : mine) invoiceEffects << (invoice.isReturn ? 0.0 : invoice.total);
    QList<TimelineEvent> timeline;
    QList<TimelineEvent> rowEvents;
    for (qsizetype r = 0; r < personRows.size(); ++r) {
      const VaultTransactionModel& row = personRows.at(r);
      const double effect = VaultLedger::balanceChange(row.type, row.amount, L::kCustomer);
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
        if (!invoice.previousBalance && invoice.id) writes << SnapshotWrite{L::table(), *invoice.id, balance, after};
      } else {
        const VaultTransactionModel& row = personRows.at(event.row);
        if (!row.previousBalance && row.id) writes << SnapshotWrite{RepoTable::kVault, *row.id, balance, after};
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

}  // namespace

QCoro::Task<> LocalRepository::backfillHistoricalInvoiceSnapshots() {
  if (m_backfillRunning) co_return;
  m_backfillRunning = true;
  QPointer<LocalRepository> self(this);
  try {
    const QList<QJsonObject> sales = co_await m_localDb->getAllCachedRecords(RepoTable::kSales);
    const QList<QJsonObject> purchases = co_await m_localDb->getAllCachedRecords(RepoTable::kPurchases);
    const QList<QJsonObject> vault = co_await m_localDb->getAllCachedRecords(RepoTable::kVault);
    const bool salesMissing = std::any_of(sales.cbegin(), sales.cend(), [](const QJsonObject& document) {
      return lacksBalanceSnapshot(document) && !RecordMap::trueOnlyFlag(document, "is_quotation");
    });
    const bool purchasesMissing = std::any_of(purchases.cbegin(), purchases.cend(), lacksBalanceSnapshot);
    const bool vaultMissing = std::any_of(vault.cbegin(), vault.cend(), [](const QJsonObject& document) {
      return lacksBalanceSnapshot(document) && !RecordMap::isAbsent(document.value(QLatin1String("person_id")));
    });

    if (salesMissing || purchasesMissing || vaultMissing) {
      qCInfo(lcRepository).noquote() << "[LocalRepository]"
                                     << "Filling in the missing balance snapshots of invoices and vault rows";
      if (salesMissing || vaultMissing) {
        QList<SaleModel> live = liveInvoices<SaleModel>(sales);
        live.removeIf([](const SaleModel& sale) { return sale.isQuotation; });
        const QList<PersonModel> customers = co_await getPersons(VaultLedger::kCustomer);
        const QList<VaultTransactionModel> rows = co_await getTransactions();
        co_await writeSnapshots(m_localDb, missingSnapshots(live, customers, rows));
      }
      if (purchasesMissing || vaultMissing) {
        const QList<PersonModel> suppliers = co_await getPersons(QStringLiteral("supplier"));
        const QList<VaultTransactionModel> rows = co_await getTransactions();
        co_await writeSnapshots(m_localDb, missingSnapshots(liveInvoices<PurchaseModel>(purchases), suppliers, rows));
      }
      qCInfo(lcRepository).noquote() << "[LocalRepository]"
                                     << "Filled in the missing balance snapshots";
    }
    if (self) m_backfillDone = true;
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Filling in the balance snapshots failed:" << error.what();
  }
  if (self) m_backfillRunning = false;
}
