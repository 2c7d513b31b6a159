/*
 * Brings the local cache in line with the backend when a store becomes active. initialPull()
 * passes its gates, waits for any running cycle, raises the syncing flag, pushes the queue and
 * then picks one of two paths. The incremental path reuses the cycle's pull and closing steps,
 * while the full path collects the tables in memory and swaps the cache in one call. Both paths
 * run under the caller's flag and leave their exceptions to its catch. The pull stamps and the
 * last run version carry the choice from one run to the next.
 */
#include <QCoroSignal>
#include <QPointer>
#include <QScopeGuard>

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "services/auth/auth_service.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/sync/pulled_rows.h"
#include "services/sync/sync_service.h"
#include "services/sync/sync_tables.h"

QCoro::Task<void> SyncService::initialPull() {
  // The service can be destroyed while a coroutine is suspended, so members are touched after a
  // co_await only once this pointer has been checked; the two pull paths do the same.
  QPointer<SyncService> self(this);
  const bool inReach = co_await backendInReach(false);
  if (!self) co_return;
  if (!inReach) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The backend is out of reach; skipping the first pull.";
    co_return;
  }
  if (!mayRun("first pull")) co_return;
  // A staff member's store is its owner's, which only the profile tells.
  if (m_auth.currentUser() && m_auth.profile().isEmpty()) {
    co_await m_auth.refreshProfile();
    if (!self) co_return;
  }
  const QString store = storeId();
  if (store.isEmpty()) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The store is not known yet; the first pull waits for it.";
    co_return;
  }
  // A cycle already running finishes first: its push and this one must not overlap.
  while (m_isSyncing) {
    co_await qCoro(this, &SyncService::isSyncingChanged);
    if (!self) co_return;
  }

  setSyncing(true);
  // Lowers the flag on each way out from here, exceptions included; a flag left up would keep
  // later callers waiting in the loop above.
  const auto done = qScopeGuard([self] {
    if (self) self->setSyncing(false);
  });
  setStatus(kLoadingStatus);
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "Starting the first pull for store" << store;
  try {
    co_await renewExpiredSession();
    if (!self) co_return;
    const QList<SyncQueueData> pending = co_await m_localDb.getPendingOperations();
    if (!self) co_return;
    // The push comes before the pull, so that local changes can reach the backend before a full
    // pull replaces the cached rows. Operations that failed earlier get fresh attempts first, or
    // the push would skip them.
    if (!pending.isEmpty()) {
      qCInfo(lcSync).noquote() << "[SyncService]"
                               << QStringLiteral("First pull: pushing %1 queued operations first.").arg(pending.size());
      co_await m_localDb.resetAllFailedOperations();
      if (!self) co_return;
      co_await m_push.run();
      if (!self) co_return;
    }

    const QString running = runningVersion();
    const std::optional<QString> lastVersion = m_stamps.lastRunVersion();
    // With no version stored the optional is empty and differs from any string, so a first run
    // counts as a change.
    const bool versionChanged = lastVersion != running;
    if (versionChanged) {
      qCInfo(lcSync).noquote() << "[SyncService]"
                               << QStringLiteral("A new version (%1 -> %2); every table is pulled in full.")
                                      .arg(lastVersion.value_or(QStringLiteral("none")), running);
      // Removing the stamps makes the full pull survive a failure: the new version is stored
      // before the pull, so a retry sees no version change, but the missing products stamp still
      // sends it down the full path.
      m_stamps.removePullStamps(store);
      m_stamps.setLastRunVersion(running);
    }
    const bool hasProducts = co_await m_localDb.hasCachedData(QStringLiteral("products"));
    if (!self) co_return;
    const bool hasSales = co_await m_localDb.hasCachedData(QStringLiteral("sales"));
    if (!self) co_return;
    // Either table is enough: a cache with 0 products and 40 sales still goes incremental if the
    // products stamp exists, while an empty cache is fetched in full even when stamped.
    if (!versionChanged && (hasProducts || hasSales) && m_stamps.hasPullStamp(QStringLiteral("products"), store))
      co_await incrementalInitialPull(store);
    else
      co_await fullInitialPull(store);
  } catch (const std::exception& error) {
    if (!self) co_return;
    setStatus(kErrorStatus);
    const auto* appError = dynamic_cast<const AppError*>(&error);
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << "The first pull failed:"
                                << (appError ? appError->message() : QString::fromUtf8(error.what()));
  }
}

QCoro::Task<void> SyncService::incrementalInitialPull(QString store) {
  QPointer<SyncService> self(this);
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "First pull: the cache of store" << store << "is sound; pulling only what changed.";
  co_await pullAllTables(false);
  if (!self) co_return;
  co_await closePulls();
  if (!self) co_return;
  refreshAllActiveControllers();
  setStatus(kSyncedStatus);
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "First pull: the incremental pull of store" << store << "is complete.";
}

QCoro::Task<void> SyncService::fullInitialPull(QString store) {
  QPointer<SyncService> self(this);
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "First pull: fetching every table of store" << store << "in full.";
  // Every table is fetched before anything is written: one failed fetch leaves the whole cache as it was.
  QList<TableRecords> tables;
  for (const QString& table : SyncTables::dataTables()) {
    // Deleted rows are kept only for sales, whose numbers and history the readers still need.
    QList<QJsonObject> rows = co_await m_pull.fetch(table, store, table == QLatin1String("sales"), std::nullopt);
    if (!self) co_return;
    // The replacement overwrites whole rows, so for these tables the fields kept only on this
    // device are copied from the cached rows before those disappear.
    if (PulledRows::keepsLocalFields(table)) {
      const QList<QJsonObject> cached = co_await m_localDb.getAllCachedRecords(table);
      if (!self) co_return;
      PulledRows::carryOverLocalFields(rows, cached);
    }
    tables.append(TableRecords{table, std::move(rows)});
  }
  // The name must be one of dataTables(), since the search result is dereferenced unchecked. The
  // reference points into the list and ends with the move below.
  const auto tableRows = [&](const QString& name) -> QList<QJsonObject>& {
    return std::find_if(tables.begin(), tables.end(), [&](const TableRecords& entry) { return entry.table == name; })
        ->records;
  };
  // Needs both tables at once, hence after the loop, and before the write so that the cache
  // receives the repaired rows.
  PulledRows::repairPaymentMethods(tableRows(QStringLiteral("sales")), tableRows(QStringLiteral("vault_transactions")));

  co_await m_localDb.replaceDataCacheSafely(std::move(tables));
  if (!self) co_return;
  if (ServiceLocator::isRegistered<LocalRepository>()) ServiceLocator::find<LocalRepository>()->resetMaintenanceFlags();
  const DateTime now = DateTime::nowUtc();
  // Stamped only after the replacement succeeded; an earlier throw leaves the stamps as they were,
  // so no table passes for pulled when it was not.
  for (const QString& table : SyncTables::dataTables()) m_stamps.setPullStamp(table, store, now);

  refreshAllActiveControllers();
  // This path does not go through closePulls(), so it sets the time itself.
  setLastSyncTime(Clock::now());
  setStatus(kSyncedStatus);
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "First pull: the full pull of store" << store << "is complete.";
}
