#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "services/realtime/store_account.h"
#include "services/sync/echo_memory.h"
#include "services/sync/queue_push.h"
#include "services/sync/sync_hooks.h"
#include "services/sync/sync_stamps.h"
#include "services/sync/table_pull.h"

class BackendClient;
class KeyValueStore;
class LocalDbService;
class NetworkService;
class RealtimeService;

// The sync engine: carries the queue of local changes to the backend, pulls the store's tables back into the record
// cache, and remembers what it delivered, so that the realtime feed can tell the echo of this device's own changes.
//
// The push sends each unsynced operation once per call, in the order a reader of the backend expects: the master
// tables' operations first (SyncTables) with the warehouse rows' stock deltas among them, each group in queue order,
// so a first warehouse row starts at the product's stock as its own change left it. Delivery, refusal and failure are
// recorded on the operation's queue row:
//   - delivered: marked synced (a synced row is removed later); a category another device created first is adopted
//     instead (the cached category and its queued operations take the backend's id);
//   - refused by the backend's row security (42501): kept and marked failed, so the user sees it, never dropped;
//   - any other failure: one more failed attempt; at SyncQueueStore::kRetryLimit it is failed and skipped until the
//     failed operations are given fresh attempts (by the user, or by a whole cycle; never by a push-only cycle);
//   - a token refused as expired is the backend client's to renew (once, sending the request again); a refusal
//     that still comes counts as a failed attempt. When the session ends or cannot be renewed, or the backend does
//     not answer (which counts no attempt), the push stops and the rest waits for the next one.
// The operations of one record (stock deltas excepted, each a change of its own) reach the backend in queue order:
// after one that was not delivered, the later ones of the same record wait for a later push, so an older copy
// never overwrites a newer one; behind a failed one they count and list as failed with it.
//
// A sync cycle (syncNow) runs one at a time: it checks for a data reset of the store on the backend, pushes, pulls
// the twelve data tables at once (TablePull), refreshes the counters and stamps the store's presence. Cycles start
// on request, when the backend comes back in reach, when the application returns to the foreground, and as a
// push-only cycle kAutoPushDelay after the last change of the queue (doubled, up to kAutoPushMaxDelay, after each
// push in a row that counted a failure). Nothing of this runs for a platform
// administrator, signed out, or while the backend is out of reach.
//
// The realtime feed sits below the engine and knows nothing of it: the engine tells it what it delivered (a
// broadcast to the store's other devices), gives it the echo check, pulls the tables it announces and answers with
// the tables that changed, and runs the cycles it asks for: an "all" broadcast, and a catch-up after its channel
// came back, unless a cycle runs, one ended less than kCatchUpAfterCycle ago, or the last catch-up started less than
// kCatchUpInterval ago. Screens hear what a pull brought through tablesPulled.
class APP_EXPORT SyncService : public QObject {
  Q_OBJECT
  // A cycle or the first pull is running.
  Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
  // Unsynced queue rows: below the retry limit as the queue reports them, failed ones included after a cycle.
  Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
  Q_PROPERTY(int failedCount READ failedCount NOTIFY failedCountChanged)
  // The end of the last cycle or first pull, in local time; invalid before the first.
  Q_PROPERTY(QDateTime lastSyncTime READ lastSyncTime NOTIFY lastSyncTimeChanged)
  // The status line of the sync indicator (see the k...Status texts).
  Q_PROPERTY(QString syncStatus READ syncStatus NOTIFY syncStatusChanged)

 public:
  static constexpr std::chrono::seconds kAutoPushDelay{3};
  // The longest wait of a push-only cycle after pushes that kept failing (the wait doubles after each).
  static constexpr std::chrono::minutes kAutoPushMaxDelay{5};
  static constexpr std::chrono::minutes kResetCheckInterval{15};
  static constexpr std::chrono::hours kPresenceInterval{1};
  static constexpr std::chrono::seconds kCatchUpAfterCycle{15};
  static constexpr std::chrono::seconds kCatchUpInterval{20};

  static inline const QString kReadyStatus = QStringLiteral("جاهز");
  static inline const QString kPushingStatus = QStringLiteral("جاري رفع البيانات...");
  static inline const QString kPullingStatus = QStringLiteral("جاري جلب التحديثات...");
  static inline const QString kCompleteStatus = QStringLiteral("مكتمل");
  static inline const QString kLoadingStatus = QStringLiteral("جاري تحميل البيانات...");
  static inline const QString kSyncedStatus = QStringLiteral("متزامن");
  static inline const QString kErrorStatus = QStringLiteral("خطأ في المزامنة");

  // `realtime` may be null: nothing is then broadcast, and no feed is followed.
  SyncService(LocalDbService& localDb, BackendClient& client, StoreAccount account, NetworkService& network,
              KeyValueStore& preferences, RealtimeService* realtime = nullptr, SyncHooks hooks = {},
              QObject* parent = nullptr);
  ~SyncService() override;

  // The store that every pushed row is filed under and every pull reads: the owner's account for a staff member.
  // Empty while it is not known; nothing is sent or pulled then.
  QString storeId() const;

  // One sync cycle: the reset check (at most every kResetCheckInterval unless `forceFull`), the push, and with
  // `pullUpdates` the pull of every data table (in full with `forceFull`, else incrementally where stamped), then
  // the counters and the presence stamp. Returns at once when a cycle or the first pull runs. Never throws: a
  // failure shows as kErrorStatus. When the backend's data of the store was reset since this device last looked,
  // the cache and the operations queued before the reset are dropped (the later ones are pushed) and every table
  // is pulled in full.
  QCoro::Task<void> syncNow(bool forceFull = false, bool pullUpdates = true);

  // One pull of a data table for the realtime feed, beside a running cycle if need be: incremental when stamped,
  // else full. True when rows arrived. Any other table name is ignored (false, logged).
  QCoro::Task<bool> pullTable(QString table);

  // Every row of the store's table, as TablePull::fetch; throws the backend's error.
  QCoro::Task<QList<QJsonObject>> fetchTableData(QString table, QString userId, bool includeDeleted,
                                                 std::optional<DateTime> updatedAfter = std::nullopt);

  // Pushes the queue once (see above). The tables of which at least one operation was delivered, each once, in the
  // order of their first delivery. Sends nothing without a store or a session, or while another push runs. Only a
  // failure to read or write the queue itself is thrown; a delivered row whose marking failed is sent again by a
  // later push, which the backend applies once (upserts and soft deletes repeat harmlessly, a stock delta carries
  // its operation id).
  QCoro::Task<QStringList> pushPendingOperations();

  // Whether this device has pulled the store before (its rows are here to work with while a pull runs).
  bool hasPulledStore(const QString& storeId) const;

  // Whether a change reported by the backend is the echo of this device's own delivery (EchoMemory).
  bool wasRecentlyPushed(const QString& table, const QString& recordId);

  // Something other than a pull rewrote these cached tables (a restore): the screens showing them reload as after
  // a pull (tablesPulled, with the data tables among them).
  void announceRewrittenTables(const QStringList& tables);

  // This device reset the store and dropped the erased groups (with their queued operations) itself: the store's
  // reset is taken as acted on, so that no cycle empties the rest of its cache and queue again. Throws the backend's
  // error.
  QCoro::Task<void> acknowledgeDataReset();

  // Gives every failed operation fresh attempts and runs a cycle.
  QCoro::Task<void> retryAllFailedOperations();

  // Brings the cache up to date when a store account becomes active on this device (after sign-in and at start-up
  // with a kept session): pushes what is queued, then pulls incrementally when the cache holds products or sales,
  // the product pull stamp exists and the application version is the one of the last first pull; else fetches every
  // table and replaces the whole cache in one step (deleted rows kept only for sales). Waits for a running cycle
  // first, so that two pushes never overlap. Never throws: a failure shows as kErrorStatus.
  QCoro::Task<void> initialPull();

  // Start-up: follows reachability (a cycle when the backend comes back), the queue's counts (a push-only cycle
  // kAutoPushDelay after the last change) and the application's state (a cycle on returning to the foreground).
  void onInit();
  void onClose();
  void didChangeAppLifecycleState(Qt::ApplicationState state);

  // The application version the first pull compares with the one it last ran under: the hooks' when they give one,
  // else the one compiled in; this sets another.
  void setRunningVersion(QString version) { m_runningVersion = std::move(version); }
  QString runningVersion() const;

  bool isSyncing() const { return m_isSyncing; }
  int pendingCount() const { return m_pendingCount; }
  int failedCount() const { return m_failedCount; }
  QDateTime lastSyncTime() const { return m_lastSyncTime; }
  QString syncStatus() const { return m_syncStatus; }

  // The pause after every QueuePush::kPauseEvery-th position of a push (benchmarks measure the push without it).
  void setPushPause(std::chrono::milliseconds pause) { m_push.setPause(pause); }

 signals:
  void isSyncingChanged(bool syncing);
  void pendingCountChanged(int count);
  void failedCountChanged(int count);
  void lastSyncTimeChanged();
  void syncStatusChanged(const QString& status);
  // A cycle or the first pull wrote what it pulled of these tables into the cache (every data table after a full
  // pull or a first pull): the screens showing them reload.
  void tablesPulled(QStringList tables);
  // The first pull replaced the whole cache.
  void cacheReplaced();
  // A reset of the store made on another device was acted on: the groups it erased left this device, with
  // `droppedOperations` operations of theirs that had not reached the backend.
  void storeResetApplied(qint64 droppedOperations);

 private:
  // Whether the backend answers now; asks again (forced or not) when it was out of reach.
  QCoro::Task<bool> backendInReach(bool force);
  bool mayRun(const char* skipped) const;
  // The store's last data reset on the backend; none when it never was reset or the profile is not found.
  QCoro::Task<std::optional<DateTime>> storeResetStamp();
  // The reset check of a cycle; true when a reset was acted on.
  QCoro::Task<bool> checkServerReset(bool forceFull);
  // Drops what the store's resets after `actedOn` (every one without it) erased and was queued before them; the
  // number of unsent operations dropped. `latest` is the store's stamp.
  QCoro::Task<qint64> dropErasedGroups(std::optional<DateTime> actedOn, DateTime latest);
  // The data tables whose pull brought rows, in their order.
  QCoro::Task<QStringList> pullAllTables(bool forceFull);
  QCoro::Task<void> refreshCounts();
  // After the pulls of a cycle or of the first pull: the synced queue rows go, the counters and the time follow.
  QCoro::Task<void> closePulls();
  QCoro::Task<void> followPendingCount(int count);
  std::chrono::milliseconds autoPushDelay() const;
  void restartAutoPush();
  QCoro::Task<void> pushSoon();
  QCoro::Task<void> incrementalInitialPull(QString store);
  QCoro::Task<void> fullInitialPull(QString store);
  QCoro::Task<void> stampPresence();
  void followRealtime();
  // Pulls the cached tables among those the realtime feed noted and tells it which changed.
  QCoro::Task<void> pullNotedTables(QStringList tables);
  void catchUp();

  void setSyncing(bool syncing);
  void setCounts(int pending, int failed);
  void setPendingCount(int pending);
  void setFailedCount(int failed);
  void setStatus(const QString& status);
  void setLastSyncTime(const QDateTime& time);

  LocalDbService& m_localDb;
  BackendClient& m_client;
  StoreAccount m_account;
  NetworkService& m_network;
  QPointer<RealtimeService> m_realtime;
  SyncHooks m_hooks;
  SyncStamps m_stamps;
  EchoMemory m_recentPushes;
  QueuePush m_push;
  TablePull m_pull;
  // Bumped by every restart of the wait before a push-only cycle: a wait that was restarted does nothing.
  quint64 m_autoPushGeneration = 0;
  // Pushes in a row that counted a failed attempt or a refusal: the push-only cycle waits longer after each.
  int m_failedPushes = 0;
  QList<QMetaObject::Connection> m_watches;
  QString m_runningVersion;
  QDateTime m_lastCatchUp;

  bool m_isSyncing = false;
  int m_pendingCount = 0;
  int m_failedCount = 0;
  QDateTime m_lastSyncTime;
  QString m_syncStatus = kReadyStatus;
};
