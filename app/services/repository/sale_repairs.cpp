#include "services/repository/sale_repairs.h"

#include <QHash>
#include <QJsonObject>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/worker_task.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/local_store.h"

namespace {

const QString kCashMethod = QStringLiteral("نقداً");
const QString kMethodSeparator = QStringLiteral(" - ");

bool lacksSerial(const SaleModel& sale) {
  return sale.serialNumber.value_or(0) == 0;
}

bool paymentMethodRepairDue(const QList<SaleModel>& sales) {
  return std::any_of(sales.cbegin(), sales.cend(), [](const SaleModel& sale) {
    return (sale.paymentMethod == kCashMethod || sale.paymentMethod.isEmpty()) && sale.amountPaid > 0;
  });
}

// The repairs that are due, found and made on a worker: tens of thousands of sales are indexed, sorted and changed
// there, not on the window's thread. GCC 12: a plain function, not a coroutine.
template <typename Repair>
QCoro::Task<std::pair<QList<SaleModel>, QList<Repair>>> repairOnWorker(
    QList<SaleModel> sales, std::optional<QStringList> paymentNotes, bool serials,
    void (*repairMethods)(QList<SaleModel>&, const QStringList&, QList<Repair>&),
    void (*repairSerials)(QList<SaleModel>&, QList<Repair>&)) {
  return runOnWorker([sales = std::move(sales), paymentNotes = std::move(paymentNotes), serials, repairMethods,
                      repairSerials]() mutable {
    QList<Repair> repairs;
    if (paymentNotes) repairMethods(sales, *paymentNotes, repairs);
    if (serials) repairSerials(sales, repairs);
    return std::pair(std::move(sales), std::move(repairs));
  });
}

}  // namespace

// Both flags are set before the first await, so an overlapping read runs neither repair a second time.
QCoro::Task<QList<SaleModel>> SaleRepairs::run(QList<SaleModel> sales) {
  const bool paymentMethods = !m_paymentMethodDone;
  const bool serials = !m_serialDone;
  m_paymentMethodDone = true;
  m_serialDone = true;

  std::optional<QStringList> paymentNotes;
  if (paymentMethods && paymentMethodRepairDue(sales)) {
    // Only rows whose notes may name a method are read: the ledger is not loaded for the first list of sales.
    paymentNotes = co_await m_localDb.getPaymentRowNotes();
  }
  if (!paymentNotes && !serials) co_return sales;
  std::pair<QList<SaleModel>, QList<KeyRepair>> repaired = co_await repairOnWorker(
      std::move(sales), std::move(paymentNotes), serials, &repairPaymentMethods, &repairSerials);
  if (!repaired.second.isEmpty()) co_await write(std::move(repaired.second));
  // GCC 12: a copy given to co_return.
  co_return QList<SaleModel>(repaired.first);
}

void SaleRepairs::reset() {
  m_paymentMethodDone = false;
  m_serialDone = false;
}

// Each document is read again in the job that writes it and only the mended key changes, so an edit that another
// task made since the list was read is kept.
QCoro::Task<> SaleRepairs::write(QList<KeyRepair> repairs) {
  const auto job = [repairs](LocalStore& store) {
    for (const KeyRepair& repair : repairs) {
      std::optional<QJsonObject> document =
          store.cache.getCachedRecordById(CacheTable::kSales, repair.id, /*includeDeleted=*/true);
      if (!document) continue;
      document->insert(repair.key, repair.value);
      store.cache.updateCacheRecord(CacheTable::kSales, repair.id, *document);
    }
  };
  co_await m_localDb.runInTransaction(job);
}

// Older sales lost the payment method that their vault row still names in its notes ("<method> - <sale id>").
void SaleRepairs::repairPaymentMethods(QList<SaleModel>& sales, const QStringList& paymentNotes,
                                       QList<KeyRepair>& repairs) {
  // The rows are few next to the sales: the methods they name are looked up by sale (a sale named twice takes the
  // later row's).
  QHash<QString, QString> methodBySale;
  for (const QString& notes : paymentNotes) {
    if (!notes.contains(kMethodSeparator)) continue;
    QStringList pieces = notes.split(kMethodSeparator);
    const QString method = pieces.takeFirst().trimmed();
    const QString saleId = pieces.join(kMethodSeparator).trimmed();
    if (method.isEmpty() || saleId.isEmpty() || method == kCashMethod) continue;
    methodBySale.insert(saleId, method);
  }
  if (methodBySale.isEmpty()) return;
  // Read through at(): the list is shared with the cache's copy until a repair changes it.
  for (qsizetype i = 0; i < sales.size(); ++i) {
    if (!sales.at(i).id) continue;
    const auto method = methodBySale.constFind(*sales.at(i).id);
    if (method == methodBySale.constEnd() || sales.at(i).paymentMethod == *method) continue;
    sales[i].paymentMethod = *method;
    repairs.append({*sales.at(i).id, QStringLiteral("payment_method"), *method});
  }
}

// Sales that reached the cache without a serial are numbered after the highest serial of the non-quotation sales,
// in date order.
void SaleRepairs::repairSerials(QList<SaleModel>& sales, QList<KeyRepair>& repairs) {
  if (std::none_of(sales.cbegin(), sales.cend(), lacksSerial)) return;

  QList<qsizetype> candidates;
  for (qsizetype i = 0; i < sales.size(); ++i)
    if (!sales[i].isQuotation) candidates.append(i);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&sales](qsizetype a, qsizetype b) { return sales[a].date < sales[b].date; });

  int next = 0;
  for (qsizetype i : candidates) next = std::max(next, sales[i].serialNumber.value_or(0));

  for (qsizetype i : candidates) {
    SaleModel& sale = sales[i];
    if (!lacksSerial(sale)) continue;
    sale.serialNumber = ++next;
    if (sale.id) repairs.append({*sale.id, QStringLiteral("serial_number"), next});
  }
}
