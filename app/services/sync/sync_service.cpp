#include "services/sync/sync_service.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "platform/package_information.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/network/network_service.h"
#include "services/realtime/realtime_service.h"
#include "services/settings/settings_service.h"
#include "services/sync/controller_reloads.h"
#include "services/sync/sync_tables.h"
#include "services/updates/app_update_service.h"

namespace {

QString messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppError& failure) {
    return failure.message();
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  }
}

qint64 secondsBetween(const DateTime& earlier, const DateTime& later) {
  return (later.microsecondsSinceEpoch() - earlier.microsecondsSinceEpoch()) / 1'000'000;
}

}  // namespace

SyncService::SyncService(LocalDbService& localDb, BackendClient& client, AuthService& auth, NetworkService& network,
                         KeyValueStore& preferences, QObject* parent)
    : QObject(parent),
      m_localDb(localDb),
      m_client(client),
      m_auth(auth),
      m_network(network),
      m_stamps(preferences),
      m_push(localDb, client, auth, m_recentPushes),
      m_pull(client, localDb, m_stamps) {}

SyncService::~SyncService() = default;

QString SyncService::runningVersion() const {
  if (!m_runningVersion.isEmpty()) return m_runningVersion;
  if (ServiceLocator::isRegistered<AppUpdateService>())
    return ServiceLocator::find<AppUpdateService>()->currentVersion();
  return buildVersion();
}

QString SyncService::storeId() const {
  return m_auth.activeUserId();
}

QCoro::Task<void> SyncService::syncNow(bool forceFull, bool pullUpdates) {
  if (m_isSyncing) co_return;
  QPointer<SyncService> self(this);
  // Taken before the first wait, so that a second request meanwhile finds the cycle running.
  setSyncing(true);
  const auto done = qScopeGuard([self] {
    if (self) self->setSyncing(false);
  });

  const bool inReach = co_await backendInReach(true);
  if (!self || !inReach || !mayRun("cycle")) co_return;
  co_await renewExpiredSession();
  if (!self) co_return;

  std::exception_ptr failure;
  try {
    if (co_await checkServerReset(forceFull)) {
      // The cache is gone: whatever the caller asked, every table comes back in full now.
      forceFull = true;
      pullUpdates = true;
    }
    if (!self) co_return;

    setStatus(kPushingStatus);
    co_await m_localDb.resetAllFailedOperations();
    if (!self) co_return;
    const QStringList delivered = co_await m_push.run();
    if (!self) co_return;
    if (!delivered.isEmpty()) broadcastDelivered(delivered);
    // Preferences changed while the backend was out of reach travel with the queue instead of waiting for the next
    // sign-in.
    if (ServiceLocator::isRegistered<SettingsService>()) {
      co_await ServiceLocator::find<SettingsService>()->sendUnsent();
      if (!self) co_return;
    }

    bool changed = false;
    if (pullUpdates) {
      setStatus(kPullingStatus);
      changed = co_await pullAllTables(forceFull);
      if (!self) co_return;
    }

    co_await closePulls();
    if (!self) co_return;
    if (pullUpdates && (changed || forceFull)) refreshAllActiveControllers();
    setStatus(kCompleteStatus);
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The sync cycle is complete.";
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    setStatus(kErrorStatus);
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << "The sync cycle failed:" << messageOf(failure);
    co_return;
  }
  co_await stampPresence();
}

QCoro::Task<bool> SyncService::pullTable(QString table) {
  if (!SyncTables::dataTables().contains(table)) {
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << "Ignoring a pull of" << table << "which is not a data table.";
    co_return false;
  }
  if (m_auth.isAdmin()) co_return false;
  QPointer<SyncService> self(this);
  const bool inReach = co_await backendInReach(false);
  if (!self || !inReach) co_return false;
  co_return co_await m_pull.pull(table, storeId(), false);
}

QCoro::Task<QList<QJsonObject>> SyncService::fetchTableData(QString table, QString userId, bool includeDeleted,
                                                            std::optional<DateTime> updatedAfter) {
  return m_pull.fetch(std::move(table), std::move(userId), includeDeleted, std::move(updatedAfter));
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
  co_await refreshCounts();
  if (!self) co_return;
  co_await syncNow();
}

void SyncService::refreshAllActiveControllers() {
  emit tablesPulled(SyncTables::dataTables());
  ControllerReloads::startAll();
}

void SyncService::onInit() {
  m_watches << connect(&m_network, &NetworkService::isConnectedChanged, this, [this](bool connected) {
    if (!connected || m_auth.isAdmin()) return;
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The backend is in reach again; starting a sync cycle.";
    syncNow();
  });
  m_watches << connect(&m_localDb, &LocalDbService::pendingCountChanged, this,
                       [this](int count) { followPendingCount(count); });
  m_watches << connect(&m_localDb, &LocalDbService::failedCountChanged, this, [this](int count) {
    if (!m_auth.isAdmin()) setFailedCount(count);
  });
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    m_watches << connect(application, &QGuiApplication::applicationStateChanged, this,
                         &SyncService::didChangeAppLifecycleState);
  m_localDb.refreshQueueCounts();
}

void SyncService::onClose() {
  for (const QMetaObject::Connection& watch : std::as_const(m_watches)) disconnect(watch);
  m_watches.clear();
  ++m_autoPushGeneration;
}

void SyncService::didChangeAppLifecycleState(Qt::ApplicationState state) {
  if (state != Qt::ApplicationActive) return;
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "Back in the foreground; pulling what changed meanwhile.";
  if (!m_auth.isLoggedIn() || m_auth.isAdmin()) return;
  syncNow();
  // The realtime service is built after this one; it exists once start-up has registered it.
  if (ServiceLocator::isRegistered<RealtimeService>()) ServiceLocator::find<RealtimeService>()->startListening();
}

QCoro::Task<void> SyncService::followPendingCount(int count) {
  if (m_auth.isAdmin()) co_return;
  setPendingCount(count);
  if (count <= 0 || m_isSyncing) co_return;
  QPointer<SyncService> self(this);
  const bool inReach = co_await backendInReach(false);
  if (!self || !inReach || m_isSyncing) co_return;
  restartAutoPush();
}

void SyncService::restartAutoPush() {
  // Every change of the queue starts the wait again: the push follows the last of a burst of writes.
  const quint64 generation = ++m_autoPushGeneration;
  Clock::singleShot(kAutoPushDelay, this, [this, generation] {
    if (generation == m_autoPushGeneration) pushSoon();
  });
}

QCoro::Task<void> SyncService::pushSoon() {
  if (m_isSyncing) co_return;
  QPointer<SyncService> self(this);
  const bool inReach = co_await backendInReach(false);
  if (!self || !inReach || m_isSyncing) co_return;
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "Pushing the operations queued meanwhile.";
  co_await syncNow(false, false);
}

QCoro::Task<bool> SyncService::backendInReach(bool force) {
  if (m_network.isConnected()) co_return true;
  co_return co_await m_network.checkRealConnection(force);
}

bool SyncService::mayRun(const char* skipped) const {
  if (!m_auth.isLoggedIn()) return false;
  if (m_auth.isAdmin()) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "A platform administrator's account holds no store; skipping the" << skipped << '.';
    return false;
  }
  return true;
}

QCoro::Task<void> SyncService::renewExpiredSession() {
  const std::optional<BackendSession>& session = m_client.auth()->session();
  if (!session || Clock::nowUtc().toSecsSinceEpoch() < session->expiresAt) co_return;
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "The session has expired on this device; renewing it.";
  try {
    co_await m_client.auth()->refreshSession();
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The session was renewed.";
  } catch (const AppError& error) {
    // The device's clock may be off; the requests renew the session themselves when the server refuses it.
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << "Renewing the session here failed:" << error.message();
  }
}

QCoro::Task<bool> SyncService::checkServerReset(bool forceFull) {
  QPointer<SyncService> self(this);
  const QString account = m_auth.currentUserId().value_or(QString());
  const DateTime now = DateTime::nowUtc();
  if (!forceFull) {
    const std::optional<DateTime> lastCheck = m_stamps.resetCheck(account);
    if (lastCheck && secondsBetween(*lastCheck, now) < std::chrono::seconds(kResetCheckInterval).count())
      co_return false;
  }
  // Written before asking, so that a failing check is not repeated at every cycle.
  m_stamps.setResetCheck(account, now);

  // The stamp of the store: a reset of the owner's store concerns its staff devices too.
  const QString store = storeId();
  TableQuery query = m_client.from(QStringLiteral("profiles"));
  query.select(QStringLiteral("last_data_reset")).eq(QStringLiteral("id"), store);
  const std::optional<QJsonObject> profile = co_await query.maybeSingle();
  if (!self || !profile) co_return false;
  const QJsonValue stamped = profile->value(QLatin1String("last_data_reset"));
  if (stamped.isNull() || stamped.isUndefined()) co_return false;
  const std::optional<DateTime> reset = DateTime::parse(stamped.toString());
  if (!reset) throw DataFormatError(QStringLiteral("the store's data reset time is not a time: ") + stamped.toString());
  const std::optional<DateTime> actedOn = m_stamps.lastDataReset();
  if (actedOn && *actedOn >= *reset) co_return false;

  qCWarning(lcSync).noquote() << "[SyncService]"
                              << "The backend's data of the store was reset at" << reset->toIsoString()
                              << "; emptying the local cache and the operations queued before it.";
  co_await m_localDb.clearDataQueuedBefore(reset->toQDateTime());
  if (!self) co_return false;
  m_stamps.setLastDataReset(*reset);
  m_stamps.removePullStamps(store);
  co_return true;
}

QCoro::Task<bool> SyncService::pullAllTables(bool forceFull) {
  QPointer<SyncService> self(this);
  const QString store = storeId();
  // Started together; each table is written by its own store job.
  std::vector<QCoro::Task<bool>> pulls;
  for (const QString& table : SyncTables::dataTables()) pulls.push_back(m_pull.pull(table, store, forceFull));
  bool changed = false;
  for (QCoro::Task<bool>& pull : pulls) {
    const bool arrived = co_await pull;
    changed = changed || arrived;
  }
  co_return self&& changed;
}

QCoro::Task<void> SyncService::refreshCounts() {
  QPointer<SyncService> self(this);
  const qint64 pending = co_await m_localDb.getPendingCount();
  if (!self) co_return;
  const QList<SyncQueueData> failed = co_await m_localDb.getFailedOperations();
  if (self) setCounts(int(pending), int(failed.size()));
}

QCoro::Task<void> SyncService::closePulls() {
  QPointer<SyncService> self(this);
  co_await m_localDb.cleanSyncedOperations();
  if (!self) co_return;
  co_await refreshCounts();
  if (self) setLastSyncTime(Clock::now());
}

QCoro::Task<void> SyncService::stampPresence() {
  const QString store = storeId();
  const DateTime now = DateTime::nowUtc();
  const std::optional<DateTime> last = m_stamps.lastActiveUpdate(store);
  if (last && secondsBetween(*last, now) < std::chrono::seconds(kPresenceInterval).count()) co_return;
  QPointer<SyncService> self(this);
  try {
    TableQuery update = m_client.from(QStringLiteral("profiles"));
    update.update(QJsonObject{{QStringLiteral("last_active_at"), now.toIsoString()}}).eq(QStringLiteral("id"), store);
    co_await update.execute();
    if (!self) co_return;
    m_stamps.setLastActiveUpdate(store, now);
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "Stamped the store's presence.";
  } catch (const AppError& error) {
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << "Stamping the store's presence failed:" << error.message();
  }
}

void SyncService::broadcastDelivered(const QStringList& tables) {
  // The realtime service, when it runs, tells the store's other devices which tables changed.
  if (ServiceLocator::isRegistered<RealtimeService>())
    ServiceLocator::find<RealtimeService>()->broadcastSyncEvent(tables);
}

void SyncService::setSyncing(bool syncing) {
  if (syncing == m_isSyncing) return;
  m_isSyncing = syncing;
  emit isSyncingChanged(syncing);
}

void SyncService::setCounts(int pending, int failed) {
  setPendingCount(pending);
  setFailedCount(failed);
}

void SyncService::setPendingCount(int pending) {
  if (pending == m_pendingCount) return;
  m_pendingCount = pending;
  emit pendingCountChanged(pending);
}

void SyncService::setFailedCount(int failed) {
  if (failed == m_failedCount) return;
  m_failedCount = failed;
  emit failedCountChanged(failed);
}

void SyncService::setStatus(const QString& status) {
  if (status == m_syncStatus) return;
  m_syncStatus = status;
  emit syncStatusChanged(status);
}

void SyncService::setLastSyncTime(const QDateTime& time) {
  m_lastSyncTime = time;
  emit lastSyncTimeChanged();
}
