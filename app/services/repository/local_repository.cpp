#include "services/repository/local_repository.h"

#include <QUuid>

#include "core/service_locator.h"
#include "services/auth/auth_service.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository_common.h"

LocalRepository::LocalRepository(QObject* parent) : QObject(parent) {}

void LocalRepository::onInit() {
  m_localDb = ServiceLocator::find<LocalDbService>();
}

void LocalRepository::resetMaintenanceFlags() {
  m_backfillDone = false;
  m_paymentMethodRepairDone = false;
  m_serialRepairDone = false;
  m_warehouseFallbackTried = false;
}

QCoro::Task<> LocalRepository::clearLocalData(bool persons, bool products, bool transactions) {
  QStringList tables;
  if (transactions)
    tables << RepoTable::kSales << RepoTable::kSaleItems << RepoTable::kPurchases << RepoTable::kPurchaseItems
           << RepoTable::kExpenses << RepoTable::kVault << RepoTable::kMovements;
  if (products)
    tables << RepoTable::kProducts << RepoTable::kCategories << RepoTable::kWarehouses << RepoTable::kWarehouseStocks;
  if (persons) tables << RepoTable::kPersons;
  for (const QString& table : tables) co_await m_localDb->clearTableCache(table);
  resetMaintenanceFlags();
}

QString LocalRepository::newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void LocalRepository::stampCreator(std::optional<QString>& createdBy, std::optional<QString>& createdByName) {
  if (createdBy || !ServiceLocator::isRegistered<AuthService>()) return;
  const AuthService* auth = ServiceLocator::find<AuthService>();
  createdBy = auth->currentUserId();
  createdByName = auth->currentUserName();
}
