#include "services/repository/sale_repairs.h"

#include <QHash>
#include <algorithm>

#include "data/models/record_map.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"

namespace {

const QString kCashMethod = QStringLiteral("نقداً");
const QString kMethodSeparator = QStringLiteral(" - ");

bool lacksSerial(const SaleModel& sale) {
  return sale.serialNumber.value_or(0) == 0;
}

}  // namespace

QCoro::Task<QList<SaleModel>> SaleRepairs::run(QList<SaleModel> sales) {
  sales = co_await repairPaymentMethods(std::move(sales));
  co_return co_await repairSerials(std::move(sales));
}

void SaleRepairs::reset() {
  m_paymentMethodDone = false;
  m_serialDone = false;
}

// The document is read again just before it is written and only the mended key changes, so an edit that another
// task made since the list was read is kept.
QCoro::Task<> SaleRepairs::repairKey(QString id, QString key, QJsonValue value) {
  std::optional<QJsonObject> document =
      co_await m_localDb.getCachedRecordById(CacheTable::kSales, id, /*includeDeleted=*/true);
  if (!document) co_return;
  document->insert(key, value);
  co_await m_localDb.updateCacheRecord(CacheTable::kSales, id, *document);
}

// Older sales lost the payment method that their vault row still names in its notes ("<method> - <sale id>").
QCoro::Task<QList<SaleModel>> SaleRepairs::repairPaymentMethods(QList<SaleModel> sales) {
  if (m_paymentMethodDone) co_return sales;
  m_paymentMethodDone = true;

  const bool due = std::any_of(sales.cbegin(), sales.cend(), [](const SaleModel& sale) {
    return (sale.paymentMethod == kCashMethod || sale.paymentMethod.isEmpty()) && sale.amountPaid > 0;
  });
  if (!due) co_return sales;

  QHash<QString, qsizetype> indexById;
  for (qsizetype i = 0; i < sales.size(); ++i)
    if (sales[i].id) indexById.insert(*sales[i].id, i);

  const QList<QJsonObject> vaultRows = co_await m_localDb.getCachedRecords(CacheTable::kVault);
  for (const QJsonObject& row : vaultRows) {
    const QString notes = RecordMap::text(row, "notes", QString());
    if (!notes.contains(kMethodSeparator)) continue;
    QStringList pieces = notes.split(kMethodSeparator);
    const QString method = pieces.takeFirst().trimmed();
    const QString saleId = pieces.join(kMethodSeparator).trimmed();
    if (method.isEmpty() || saleId.isEmpty() || method == kCashMethod) continue;
    const auto index = indexById.constFind(saleId);
    if (index == indexById.constEnd() || sales[*index].paymentMethod == method) continue;

    sales[*index].paymentMethod = method;
    co_await repairKey(saleId, QStringLiteral("payment_method"), method);
  }
  co_return sales;
}

// Sales that reached the cache without a serial are numbered after the highest serial of the non-quotation sales,
// in date order.
QCoro::Task<QList<SaleModel>> SaleRepairs::repairSerials(QList<SaleModel> sales) {
  if (m_serialDone) co_return sales;
  m_serialDone = true;

  if (std::none_of(sales.cbegin(), sales.cend(), lacksSerial)) co_return sales;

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
    if (!sale.id) continue;
    co_await repairKey(*sale.id, QStringLiteral("serial_number"), next);
  }
  co_return sales;
}
