#include <algorithm>

#include "core/logging.h"
#include "core/service_locator.h"
#include "data/models/record_map.h"
#include "services/backend/database_service.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/repository/local_repository_common.h"

namespace {

const QString kCashMethod = QStringLiteral("نقداً");
const QString kMethodSeparator = QStringLiteral(" - ");

bool lacksSerial(const SaleModel& sale) {
  return sale.serialNumber.value_or(0) == 0;
}

}  // namespace

// A repair reads the document again just before writing it and changes only the key it mends, so an edit that
// another task made since the list was read is kept. It writes the cache only and queues nothing.
QCoro::Task<> LocalRepository::repairSaleKey(QString id, QString key, QJsonValue value) {
  std::optional<QJsonObject> document =
      co_await m_localDb->getCachedRecordById(RepoTable::kSales, id, /*includeDeleted=*/true);
  if (!document) co_return;
  document->insert(key, value);
  co_await m_localDb->updateCacheRecord(RepoTable::kSales, id, *document);
}

// Older sales lost the payment method that their vault row still names in its notes ("<method> - <sale id>").
QCoro::Task<QList<SaleModel>> LocalRepository::runPaymentMethodRepair(QList<SaleModel> sales) {
  if (m_paymentMethodRepairDone) co_return sales;
  m_paymentMethodRepairDone = true;

  const bool due = std::any_of(sales.cbegin(), sales.cend(), [](const SaleModel& sale) {
    return (sale.paymentMethod == kCashMethod || sale.paymentMethod.isEmpty()) && sale.amountPaid > 0;
  });
  if (!due) co_return sales;

  QHash<QString, qsizetype> indexById;
  for (qsizetype i = 0; i < sales.size(); ++i)
    if (sales[i].id) indexById.insert(*sales[i].id, i);

  const QList<QJsonObject> vaultRows = co_await m_localDb->getCachedRecords(RepoTable::kVault);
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
    co_await repairSaleKey(saleId, QStringLiteral("payment_method"), method);
  }
  co_return sales;
}

// Sales that reached the cache without a serial are numbered after the highest serial of the non-quotation sales,
// in date order.
QCoro::Task<QList<SaleModel>> LocalRepository::runSerialRepair(QList<SaleModel> sales) {
  if (m_serialRepairDone) co_return sales;
  m_serialRepairDone = true;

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
    co_await repairSaleKey(*sale.id, QStringLiteral("serial_number"), next);
  }
  co_return sales;
}

QCoro::Task<QList<WarehouseModel>> LocalRepository::getWarehouses() {
  try {
    QList<WarehouseModel> warehouses;
    const QList<QJsonObject> documents = co_await m_localDb->getCachedRecords(RepoTable::kWarehouses);
    for (const QJsonObject& document : documents) warehouses.append(WarehouseModel::fromMap(document));
    if (!warehouses.isEmpty()) {
      m_warehouseFallbackTried = true;
      co_return warehouses;
    }
    // An empty cache is filled from the backend once per run; without the backend service a later call tries.
    if (m_warehouseFallbackTried || !ServiceLocator::isRegistered<DatabaseService>()) co_return {};
    m_warehouseFallbackTried = true;
    const QList<WarehouseModel> fetched = co_await ServiceLocator::find<DatabaseService>()->getWarehouses();
    if (!fetched.isEmpty()) {
      QList<QJsonObject> documents;
      for (const WarehouseModel& warehouse : fetched) documents.append(warehouse.toMap());
      co_await m_localDb->cacheRecords(RepoTable::kWarehouses, documents);
    }
    co_return fetched;
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Reading the warehouses failed:" << error.what();
  }
  co_return {};
}
