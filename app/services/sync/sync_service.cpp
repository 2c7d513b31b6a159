#include "services/sync/sync_service.h"

#include <QPointer>

#include "services/auth/auth_service.h"
#include "services/localdb/local_db_service.h"

SyncService::SyncService(LocalDbService& localDb, BackendClient& client, AuthService& auth, QObject* parent)
    : QObject(parent), m_localDb(localDb), m_auth(auth), m_push(localDb, client, auth, m_recentPushes) {}

SyncService::~SyncService() = default;

QString SyncService::storeId() const {
  return m_auth.activeUserId();
}

QCoro::Task<QStringList> SyncService::pushPendingOperations() {
  return m_push.run();
}

bool SyncService::wasRecentlyPushed(const QString& table, const QString& recordId) {
  return m_recentPushes.wasRecentlyPushed(table, recordId);
}

QCoro::Task<void> SyncService::retryAllFailedOperations() {
  QPointer<SyncService> self(this);
  co_await m_localDb.resetAllFailedOperations();
  if (!self) co_return;
  const qint64 pending = co_await m_localDb.getPendingCount();
  if (!self) co_return;
  setCounts(int(pending), 0);
  co_await pushPendingOperations();
  if (!self) co_return;
  co_await m_localDb.cleanSyncedOperations();
  if (!self) co_return;
  co_await refreshCounts();
}

QCoro::Task<void> SyncService::refreshCounts() {
  QPointer<SyncService> self(this);
  const qint64 pending = co_await m_localDb.getPendingCount();
  if (!self) co_return;
  const QList<SyncQueueData> failed = co_await m_localDb.getFailedOperations();
  if (self) setCounts(int(pending), int(failed.size()));
}

void SyncService::setCounts(int pending, int failed) {
  if (pending != m_pendingCount) {
    m_pendingCount = pending;
    emit pendingCountChanged(pending);
  }
  if (failed != m_failedCount) {
    m_failedCount = failed;
    emit failedCountChanged(failed);
  }
}
