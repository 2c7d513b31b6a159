#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

#include "app_export.h"
#include "services/sync/echo_memory.h"
#include "services/sync/queue_push.h"

class AuthService;
class BackendClient;
class LocalDbService;

// The sync engine: carries the queue of local changes to the backend and remembers what it delivered, so that the
// realtime feed can tell the echo of this device's own changes.
//
// The push sends each unsynced operation once per call, in the order a reader of the backend expects: the master
// tables' operations first (SyncTables) with the warehouse rows' stock deltas among them, each group in queue order,
// so a first warehouse row starts at the product's stock as its own change left it. Delivery, refusal and failure are
// recorded on the operation's queue row:
//   - delivered: marked synced (a synced row is removed later); a category another device created first is adopted
//     instead (the cached category and its queued operations take the backend's id);
//   - refused by the backend's row security (42501): kept and marked failed, so the user sees it, never dropped;
//   - any other failure: one more failed attempt; at SyncQueueStore::kRetryLimit it is failed and skipped until the
//     failed operations are given fresh attempts;
//   - a token refused as expired renews the session once per operation and sends it again; a second refusal counts
//     as a failed attempt. When the session ends or cannot be renewed, or the backend does not answer, the push
//     stops and the rest waits for the next one.
// The operations of one record (stock deltas excepted, each a change of its own) reach the backend in queue order:
// after one that was not delivered, the later ones of the same record wait for a later push, so an older copy
// never overwrites a newer one.
class APP_EXPORT SyncService : public QObject {
  Q_OBJECT
  // Unsynced queue rows, failed ones included, and the failed ones alone, as of the last push or retry.
  Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
  Q_PROPERTY(int failedCount READ failedCount NOTIFY failedCountChanged)

 public:
  SyncService(LocalDbService& localDb, BackendClient& client, AuthService& auth, QObject* parent = nullptr);
  ~SyncService() override;

  // The store that every pushed row is filed under and every pull reads: AuthService::activeUserId, which is the
  // owner's account for a staff member. Empty while it is not known; nothing is sent then.
  QString storeId() const;

  // Pushes the queue once (see above). The tables of which at least one operation was delivered, each once, in the
  // order of their first delivery. Sends nothing without a store or a session, or while another push runs. Only a
  // failure to read or write the queue itself is thrown; a delivered row whose marking failed is sent again by a
  // later push, which the backend applies once (upserts and soft deletes repeat harmlessly, a stock delta carries
  // its operation id).
  QCoro::Task<QStringList> pushPendingOperations();

  // Whether a change reported by the backend is the echo of this device's own delivery (EchoMemory).
  bool wasRecentlyPushed(const QString& table, const QString& recordId);

  // Gives every failed operation fresh attempts and pushes the queue.
  QCoro::Task<void> retryAllFailedOperations();

  int pendingCount() const { return m_pendingCount; }
  int failedCount() const { return m_failedCount; }

  // The pause after every QueuePush::kPauseEvery-th position of a push (benchmarks measure the push without it).
  void setPushPause(std::chrono::milliseconds pause) { m_push.setPause(pause); }

 signals:
  void pendingCountChanged(int count);
  void failedCountChanged(int count);

 private:
  QCoro::Task<void> refreshCounts();
  void setCounts(int pending, int failed);

  LocalDbService& m_localDb;
  AuthService& m_auth;
  EchoMemory m_recentPushes;
  QueuePush m_push;
  int m_pendingCount = 0;
  int m_failedCount = 0;
};
