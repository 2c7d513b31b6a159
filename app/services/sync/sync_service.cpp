#include "services/sync/sync_service.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QScopeGuard>
#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "platform/package_information.h"
#include "services/backend/backend_client.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/network/network_service.h"
#include "services/realtime/realtime_service.h"
#include "services/sync/pulled_rows.h"
#include "services/sync/sync_tables.h"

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

// How far this device's clock is behind the backend's, as the reset check uses it. The `Date` header is cut to the
// second and read after the trip back, so the measure is low by up to a second and the trip: within that, the
// clocks agree and nothing is moved; past it the middle of that second is taken, which leans towards keeping a sale
// made just after a reset.
qint64 deviceClockLagMs(std::optional<qint64> measuredMs) {
  constexpr qint64 kResolutionMs = 1000;
  if (!measuredMs || (*measuredMs > -2 * kResolutionMs && *measuredMs < kResolutionMs)) return 0;
  return *measuredMs + kResolutionMs / 2;
}

qint64 secondsBetween(const DateTime& earlier, const DateTime& later) {
  return (later.microsecondsSinceEpoch() - earlier.microsecondsSinceEpoch()) / 1'000'000;
}

}  // namespace

SyncService::SyncService(LocalDbService& localDb, BackendClient& client, StoreAccount account, NetworkService& network,
                         KeyValueStore& preferences, RealtimeService* realtime, SyncHooks hooks, QObject* parent)
    : QObject(parent),
      m_localDb(localDb),
      m_client(client),
      m_account(std::move(account)),
      m_network(network),
      m_realtime(realtime),
      m_hooks(std::move(hooks)),
      m_stamps(preferences),
      m_push(localDb, client, m_account.storeId, m_recentPushes),
      m_pull(client, localDb, m_stamps) {
  followRealtime();
}

SyncService::~SyncService() = default;

QString SyncService::runningVersion() const {
  if (!m_runningVersion.isEmpty()) return m_runningVersion;
  const QString hooked = m_hooks.runningVersion ? m_hooks.runningVersion() : QString();
  return hooked.isEmpty() ? buildVersion() : hooked;
}

QString SyncService::storeId() const {
  return m_account.storeId();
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

  std::exception_ptr failure;
  try {
    if (co_await checkServerReset(forceFull)) {
      // The cache is gone: whatever the caller asked, every table comes back in full now.
      forceFull = true;
      pullUpdates = true;
    }
    if (!self) co_return;

    setStatus(kPushingStatus);
    // Only a whole cycle gives failed operations fresh attempts: a push-only cycle that did would send a refused
    // row again at every change of the queue, for ever.
    if (pullUpdates) {
      co_await m_localDb.resetAllFailedOperations();
      if (!self) co_return;
    }
    const QStringList delivered = co_await m_push.run();
    if (!self) co_return;
    // A failed attempt is tried again by itself (once onInit follows the queue), after a wait that grows with each
    // push in a row that failed.
    m_failedPushes = m_push.lastPushFailed() ? m_failedPushes + 1 : 0;
    if (m_failedPushes > 0 && !m_watches.isEmpty()) restartAutoPush();
    // The store's other devices pull what this one delivered.
    if (!delivered.isEmpty() && m_realtime) m_realtime->broadcastSyncEvent(delivered);
    // Preferences changed while the backend was out of reach travel with the queue instead of waiting for the next
    // sign-in, and what another device of the store changed comes back with it.
    if (m_hooks.exchangeSettings) {
      co_await m_hooks.exchangeSettings();
      if (!self) co_return;
    }

    QStringList changed;
    if (pullUpdates) {
      setStatus(kPullingStatus);
      changed = co_await pullAllTables(forceFull);
      if (!self) co_return;
    }

    co_await closePulls();
    if (!self) co_return;
    // A full pull rewrote every table, also those that came back empty.
    if (pullUpdates && forceFull)
      emit tablesPulled(SyncTables::dataTables());
    else if (pullUpdates && !changed.isEmpty())
      emit tablesPulled(changed);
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
  if (m_account.isAdministrator()) co_return false;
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

void SyncService::announceRewrittenTables(const QStringList& tables) {
  QStringList data;
  for (const QString& table : SyncTables::dataTables()) {
    if (tables.contains(table)) data << table;
  }
  if (!data.isEmpty()) emit tablesPulled(data);
}

QCoro::Task<void> SyncService::retryAllFailedOperations() {
  QPointer<SyncService> self(this);
  co_await m_localDb.resetAllFailedOperations();
  if (!self) co_return;
  co_await refreshCounts();
  if (!self) co_return;
  co_await syncNow();
}

bool SyncService::hasPulledStore(const QString& storeId) const {
  return !storeId.isEmpty() && m_stamps.hasPullStamp(QStringLiteral("products"), storeId);
}

QCoro::Task<void> SyncService::initialPull() {
  QPointer<SyncService> self(this);
  const bool inReach = co_await backendInReach(false);
  if (!self) co_return;
  if (!inReach) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The backend is out of reach; skipping the first pull.";
    co_return;
  }
  if (!mayRun("first pull")) co_return;
  co_await m_account.loadMissingProfile();
  if (!self) co_return;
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
  const auto done = qScopeGuard([self] {
    if (self) self->setSyncing(false);
  });
  setStatus(kLoadingStatus);
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "Starting the first pull for store" << store;
  try {
    const QList<SyncQueueData> pending = co_await m_localDb.getPendingOperations();
    if (!self) co_return;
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
    const bool versionChanged = lastVersion != running;
    if (versionChanged) {
      qCInfo(lcSync).noquote() << "[SyncService]"
                               << QStringLiteral("A new version (%1 -> %2); every table is pulled in full.")
                                      .arg(lastVersion.value_or(QStringLiteral("none")), running);
      m_stamps.removePullStamps(store);
      m_stamps.setLastRunVersion(running);
    }
    const bool hasProducts = co_await m_localDb.hasCachedData(QStringLiteral("products"));
    if (!self) co_return;
    const bool hasSales = co_await m_localDb.hasCachedData(QStringLiteral("sales"));
    if (!self) co_return;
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
  // Screens built before this store's first pull showed another cache: every table counts as pulled.
  emit tablesPulled(SyncTables::dataTables());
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
    if (PulledRows::keepsLocalFields(table)) {
      const QList<QJsonObject> cached = co_await m_localDb.getAllCachedRecords(table);
      if (!self) co_return;
      PulledRows::carryOverLocalFields(rows, cached);
    }
    tables.append(TableRecords{table, std::move(rows)});
  }
  const auto tableRows = [&](const QString& name) -> QList<QJsonObject>& {
    return std::find_if(tables.begin(), tables.end(), [&](const TableRecords& entry) { return entry.table == name; })
        ->records;
  };
  PulledRows::repairPaymentMethods(tableRows(QStringLiteral("sales")), tableRows(QStringLiteral("vault_transactions")));

  co_await m_localDb.replaceDataCacheSafely(std::move(tables));
  if (!self) co_return;
  emit cacheReplaced();
  const DateTime now = DateTime::nowUtc();
  for (const QString& table : SyncTables::dataTables()) m_stamps.setPullStamp(table, store, now);

  emit tablesPulled(SyncTables::dataTables());
  setLastSyncTime(Clock::now());
  setStatus(kSyncedStatus);
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "First pull: the full pull of store" << store << "is complete.";
}

void SyncService::followRealtime() {
  if (!m_realtime) return;
  m_realtime->setEchoCheck([self = QPointer(this)](const QString& table, const QString& recordId) {
    return self && self->wasRecentlyPushed(table, recordId);
  });
  connect(m_realtime, &RealtimeService::tablesChanged, this, [this](const QStringList& tables) {
    detach(pullNotedTables(tables), lcSync(), QStringLiteral("Pulling the tables the realtime feed noted"));
  });
  connect(m_realtime, &RealtimeService::syncRequested, this,
          [this] { detach(syncNow(), lcSync(), QStringLiteral("The cycle another device asked for")); });
  connect(m_realtime, &RealtimeService::catchUpRequested, this, &SyncService::catchUp);
}

QCoro::Task<void> SyncService::pullNotedTables(QStringList tables) {
  QPointer<SyncService> self(this);
  // The screens hear of the pulled tables once, after the last of them.
  const StoreChanges::Hold hold(&m_localDb.changes());
  // The cached tables' pulls start together; a table whose pull brought no rows did not change. The others (the
  // profile, the settings, the device registry) are not cached: their listeners read the backend themselves.
  std::vector<bool> changed(tables.size(), true);
  std::vector<std::pair<qsizetype, QCoro::Task<bool>>> pulls;
  for (qsizetype index = 0; index < tables.size(); ++index) {
    if (SyncTables::dataTables().contains(tables[index])) pulls.emplace_back(index, pullTable(tables[index]));
  }
  for (auto& [index, pull] : pulls) changed[index] = co_await std::move(pull);
  if (!self || !m_realtime) co_return;
  QStringList pulled;
  for (qsizetype index = 0; index < tables.size(); ++index) {
    if (changed[index]) pulled << tables[index];
  }
  m_realtime->runListeners(pulled);
}

void SyncService::catchUp() {
  if (m_isSyncing) return;
  const QDateTime now = Clock::now();
  if (m_lastSyncTime.isValid() && m_lastSyncTime.secsTo(now) < kCatchUpAfterCycle.count()) return;
  if (m_lastCatchUp.isValid() && m_lastCatchUp.secsTo(now) < kCatchUpInterval.count()) return;
  m_lastCatchUp = now;
  detach(syncNow(), lcSync(), QStringLiteral("The catch-up cycle"));
}

void SyncService::onInit() {
  m_watches << connect(&m_network, &NetworkService::isConnectedChanged, this, [this](bool connected) {
    if (!connected || m_account.isAdministrator()) return;
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The backend is in reach again; starting a sync cycle.";
    detach(syncNow(), lcSync(), QStringLiteral("The cycle on coming back in reach"));
  });
  m_watches << connect(&m_localDb, &LocalDbService::pendingCountChanged, this, [this](int count) {
    detach(followPendingCount(count), lcSync(), QStringLiteral("Following the queue's count"));
  });
  m_watches << connect(&m_localDb, &LocalDbService::failedCountChanged, this, [this](int count) {
    if (!m_account.isAdministrator()) setFailedCount(count);
  });
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    m_watches << connect(application, &QGuiApplication::applicationStateChanged, this,
                         &SyncService::didChangeAppLifecycleState);
  detach(m_localDb.refreshQueueCounts(), lcSync(), QStringLiteral("Reading the queue's counts"));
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
  if (!m_account.isSignedIn() || m_account.isAdministrator()) return;
  detach(syncNow(), lcSync(), QStringLiteral("The cycle on returning to the foreground"));
  if (m_realtime)
    detach(m_realtime->startListening(), lcSync(), QStringLiteral("Listening again on returning to the foreground"));
}

QCoro::Task<void> SyncService::followPendingCount(int count) {
  if (m_account.isAdministrator()) co_return;
  setPendingCount(count);
  if (count <= 0 || m_isSyncing) co_return;
  QPointer<SyncService> self(this);
  const bool inReach = co_await backendInReach(false);
  if (!self || !inReach || m_isSyncing) co_return;
  restartAutoPush();
}

std::chrono::milliseconds SyncService::autoPushDelay() const {
  // Doubled after each push in a row that counted a failure, so a row the backend keeps refusing is not hammered.
  const int doublings = std::min(m_failedPushes, 16);
  return std::min<std::chrono::milliseconds>(kAutoPushDelay * (qint64(1) << doublings), kAutoPushMaxDelay);
}

void SyncService::restartAutoPush() {
  // Every change of the queue starts the wait again: the push follows the last of a burst of writes.
  const quint64 generation = ++m_autoPushGeneration;
  Clock::singleShot(autoPushDelay(), this, [this, generation] {
    if (generation == m_autoPushGeneration) detach(pushSoon(), lcSync(), QStringLiteral("The push-only cycle"));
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
  if (!m_account.isSignedIn()) return false;
  if (m_account.isAdministrator()) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "A platform administrator's account holds no store; skipping the" << skipped << '.';
    return false;
  }
  return true;
}

QCoro::Task<std::optional<DateTime>> SyncService::storeResetStamp() {
  // The stamp of the store: a reset of the owner's store concerns its staff devices too.
  TableQuery query = m_client.from(QStringLiteral("profiles"));
  query.select(QStringLiteral("last_data_reset")).eq(QStringLiteral("id"), storeId());
  const std::optional<QJsonObject> profile = co_await query.maybeSingle();
  if (!profile) co_return std::nullopt;
  const QJsonValue stamped = profile->value(QLatin1String("last_data_reset"));
  if (stamped.isNull() || stamped.isUndefined()) co_return std::nullopt;
  const std::optional<DateTime> reset = DateTime::parse(stamped.toString());
  if (!reset) throw DataFormatError(QStringLiteral("the store's data reset time is not a time: ") + stamped.toString());
  co_return reset;
}

QCoro::Task<void> SyncService::acknowledgeDataReset() {
  QPointer<SyncService> self(this);
  const std::optional<DateTime> reset = co_await storeResetStamp();
  if (self && reset) m_stamps.setLastDataReset(*reset);
}

QCoro::Task<bool> SyncService::checkServerReset(bool forceFull) {
  QPointer<SyncService> self(this);
  const QString account = m_account.accountId();
  const DateTime now = DateTime::nowUtc();
  if (!forceFull) {
    const std::optional<DateTime> lastCheck = m_stamps.resetCheck(account);
    if (lastCheck && secondsBetween(*lastCheck, now) < std::chrono::seconds(kResetCheckInterval).count())
      co_return false;
  }
  // Written before asking, so that a failing check is not repeated at every cycle.
  m_stamps.setResetCheck(account, now);

  const QString store = storeId();
  const std::optional<DateTime> reset = co_await storeResetStamp();
  if (!self || !reset) co_return false;
  const std::optional<DateTime> actedOn = m_stamps.lastDataReset();
  if (actedOn && *actedOn >= *reset) co_return false;

  qCWarning(lcSync).noquote() << "[SyncService]"
                              << "The backend's data of the store was reset at" << reset->toIsoString()
                              << "; emptying the groups it erased and their operations queued before it.";
  const qint64 dropped = co_await dropErasedGroups(actedOn, *reset);
  if (!self) co_return false;
  m_stamps.setLastDataReset(*reset);
  m_stamps.removePullStamps(store);
  emit storeResetApplied(dropped);
  co_return true;
}

QCoro::Task<qint64> SyncService::dropErasedGroups(std::optional<DateTime> actedOn, DateTime latest) {
  QPointer<SyncService> self(this);
  // Each reset with the tables it erased; a backend that logs no groups (or a stamp from before the log) erased all.
  QList<std::pair<DateTime, QStringList>> resets;
  try {
    TableQuery query = m_client.from(QStringLiteral("store_resets"));
    query.select(QStringLiteral("reset_at,persons,products,transactions"))
        .eq(QStringLiteral("user_id"), storeId())
        .order(QStringLiteral("reset_at"));
    const QJsonArray rows = co_await query.execute();
    if (!self) co_return 0;
    for (const QJsonValue& row : rows) {
      const std::optional<DateTime> at = DateTime::parse(row[QLatin1String("reset_at")].toString());
      if (!at) throw DataFormatError(QStringLiteral("a reset's time is not a time"));
      if (actedOn && *actedOn >= *at) continue;
      resets.append(
          {*at, CacheTable::resetTables(row[QLatin1String("persons")].toBool(), row[QLatin1String("products")].toBool(),
                                        row[QLatin1String("transactions")].toBool())});
    }
  } catch (const BackendError& error) {
    if (error.code() != QLatin1String("PGRST205") && error.code() != QLatin1String("42P01")) throw;
  }
  if (!self) co_return 0;
  if (resets.isEmpty() || resets.last().first < latest)
    resets.append({latest, CacheTable::resetTables(true, true, true)});

  // A reset is the server's time and the queue's rows are stamped by this device's clock: the reset is moved to the
  // device's clock by their offset, so a wrong clock neither drops sales made after the reset nor keeps what was
  // queued before it.
  const qint64 offsetMs = deviceClockLagMs(m_client.transport()->serverClockOffsetMs());
  qint64 dropped = 0;
  for (const auto& [at, tables] : resets) {
    const QDateTime onDevice = at.toQDateTime().addMSecs(-offsetMs);
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << QStringLiteral("The reset at %1 erased %2 (this device's clock is %3 s behind).")
                                    .arg(at.toIsoString(), tables.join(QStringLiteral(", ")))
                                    .arg(double(offsetMs) / 1000.0);
    dropped += co_await m_localDb.clearTablesQueuedBefore(tables, onDevice);
    if (!self) co_return dropped;
  }
  co_return dropped;
}

QCoro::Task<QStringList> SyncService::pullAllTables(bool forceFull) {
  QPointer<SyncService> self(this);
  // The screens hear of the pulled tables once, after the last of them.
  const StoreChanges::Hold hold(&m_localDb.changes());
  const QString store = storeId();
  const QStringList& tables = SyncTables::dataTables();
  // Started together; each table is written by its own store job.
  std::vector<QCoro::Task<bool>> pulls;
  for (const QString& table : tables) pulls.push_back(m_pull.pull(table, store, forceFull));
  QStringList changed;
  for (qsizetype index = 0; index < tables.size(); ++index) {
    const bool arrived = co_await pulls[size_t(index)];
    if (arrived) changed << tables[index];
  }
  if (!self) co_return {};
  co_return changed;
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
