#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/database/live_tables.h"
#include "services/sync/operation_sender.h"
#include "services/sync/push_failure.h"

class BackendClient;
class EchoMemory;
class LocalDbService;

// One push of the sync queue to the backend: every unsynced operation, the invoices and their lines first, then the
// master tables' operations (with the warehouse rows' stock deltas, each after its product's) in queue order, then
// the other transactional tables' table by table, each in queue order; consecutive upserts of one table go as one
// request; consecutive stock deltas go kDeltaBatch to a request, in queue order. An invoice's stock delta waits while
// its invoice was not sent. One request at a time, except on a backend without the batch procedure, where up to
// kDeltasInFlight stock deltas of different products are sent together, one call each.
// See SyncService::pushPendingOperations for what it promises.
class APP_EXPORT QueuePush : public QObject {
  Q_OBJECT

 public:
  // After every kPauseEvery-th request, the push waits `pause` (kPause unless set), so that a long queue leaves the
  // backend room for other devices.
  static constexpr int kPauseEvery = 50;
  static constexpr std::chrono::milliseconds kPause{300};
  // The most upserts one request carries: consecutive upserts of one table whose records have nothing earlier
  // waiting in this push go together.
  static constexpr qsizetype kBulkRows = 500;
  // The most stock deltas one request carries. The backend applies each in a savepoint of its own, and keeps a
  // transaction's savepoints apart from other sessions' snapshots only up to 64 of them.
  static constexpr qsizetype kDeltaBatch = 50;
  // On a backend without the batch procedure, the most stock deltas in flight at once: each is one call, and the
  // backend serves calls on several connections. A product's deltas (its own and its warehouse rows') go one after
  // the other, in queue order.
  static constexpr int kDeltasInFlight = 6;

  // `storeId` names the store the rows are filed under; empty while it is not known.
  QueuePush(LocalDbService& localDb, BackendClient& client, std::function<QString()> storeId, EchoMemory& echoes,
            QObject* parent = nullptr);

  QCoro::Task<QStringList> run();
  void setPause(std::chrono::milliseconds pause) { m_pause = pause; }
  // Whether the last push counted a failed attempt or a refusal (not an unanswered request).
  bool lastPushFailed() const { return m_walk.failed; }

  // The operations of a queue in the order they are sent.
  static QList<SyncQueueData> inSendingOrder(QList<SyncQueueData> operations);

 private:
  // One operation sent. An expired token is the backend client's to renew; what still fails comes back here.
  struct Attempt {
    std::optional<QString> backendId;  // delivered, under this id
    std::optional<PushFailure> failure;
    bool stopWalk = false;  // the session ended or could not be renewed: the rest waits for a later push
  };
  // What the walk of one push has learnt of the records it passed.
  struct Walk {
    QStringList delivered;  // the tables delivered to, in order of first delivery
    // Records with an operation that was not delivered in this push: their later operations wait behind it.
    QSet<QString> held;
    // Records that took the id of the backend's row in this push, by their former key.
    QHash<QString, QString> adoptedIds;
    // The backend has no procedure for batches of stock deltas: they go one call each.
    bool deltasApart = false;
    // An operation was refused or counted a failed attempt.
    bool failed = false;
    int requests = 0;
    // Delivered operations whose row is not marked synced yet: marked together every kPauseEvery requests and at the
    // end of the walk, one commit for many instead of one per row.
    QList<qint64> unmarked;
  };
  // A run of consecutive stock deltas shared by the calls sent together: each call takes the first delta whose
  // product has none in flight, so that a product's deltas keep their order.
  struct DeltaRun {
    QList<SyncQueueData> operations;
    QStringList products;  // of each operation: the key that orders it
    QList<bool> taken;
    QSet<QString> inFlight;
    bool stop = false;         // the rest waits for the next push
    std::exception_ptr error;  // the first failure of the local store, rethrown once every call is back

    std::optional<qsizetype> takeNext();
  };

  // The steps of the walk, for each operation in sending order: skip or hold it, deliver it, record what came of
  // it. `mayGo` also moves the operation to the id its record took earlier in the walk.
  bool mayGo(SyncQueueData& operation);
  // Sends one operation, or several upserts of one table in one request; a refused request is sent again in
  // halves until the refused row is alone. False when the rest of the walk waits for the next push.
  QCoro::Task<bool> sendBatch(OperationSender sender, QList<SyncQueueData> batch);
  QCoro::Task<bool> sendHalves(OperationSender sender, QList<SyncQueueData> batch);
  // Sends a run of stock deltas, kDeltaBatch to a request, in order.
  QCoro::Task<bool> sendStockDeltas(OperationSender sender, QList<SyncQueueData> run);
  QCoro::Task<bool> sendDeltaBatch(OperationSender sender, QList<SyncQueueData> batch);
  // The same, one call each, at most kPauseEvery requests between two pauses, up to kDeltasInFlight at once.
  QCoro::Task<bool> sendStockDeltasApart(OperationSender sender, QList<SyncQueueData> run);
  // One of the calls in flight: takes deltas of the run until none is left that it may send.
  QCoro::Task<void> sendDeltasOf(OperationSender sender, DeltaRun* run);
  // Counts a request sent; after every kPauseEvery-th, marks the delivered rows and pauses.
  QCoro::Task<void> countRequest();
  QCoro::Task<void> pauseAfterRequests();
  QCoro::Task<void> markDelivered();
  void recordDeliveries(const QList<SyncQueueData>& batch);
  QCoro::Task<Attempt> deliver(OperationSender sender, SyncQueueData operation);
  QCoro::Task<void> recordDelivery(SyncQueueData operation, QString backendId);
  // False when the rest of the walk waits for the next push (no answer came).
  QCoro::Task<bool> recordFailure(SyncQueueData operation, PushFailure failure);
  bool sessionEnded() const;

  LocalDbService& m_localDb;
  BackendClient& m_client;
  std::function<QString()> m_storeId;
  EchoMemory& m_echoes;
  Walk m_walk;
  std::chrono::milliseconds m_pause = kPause;
  bool m_running = false;
};
