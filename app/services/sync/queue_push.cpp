#include "services/sync/queue_push.h"

#include <QCoroTimer>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>

#include "core/errors.h"
#include "core/logging.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/record_json.h"
#include "services/localdb/sync_operations.h"
#include "services/localdb/sync_queue_store.h"
#include "services/sync/echo_memory.h"
#include "services/sync/sync_tables.h"

namespace {

// The operations of one record reach the backend in queue order. Stock deltas are not tied to a record: each is
// one change of its own, applied once under its own id.
QString recordKey(const SyncQueueData& operation) {
  if (operation.operation == SyncOperation::kStockDelta) return {};
  return operation.targetTable + QLatin1Char(':') + operation.recordId;
}

QString describe(const SyncQueueData& operation) {
  return QStringLiteral("%1 (%2 on %3, record %4)")
      .arg(operation.id)
      .arg(operation.operation, operation.targetTable, operation.recordId);
}

// A warehouse row's stock delta goes with the product deltas, in queue order: a product's first row starts at the
// product's stock as its own change left it, which a later change sent ahead of it would already have moved.
int sendingGroup(const SyncQueueData& operation) {
  static const QString kWarehouseStocks = QStringLiteral("warehouse_stocks");
  static const QString kProducts = QStringLiteral("products");
  if (operation.operation == SyncOperation::kStockDelta && operation.targetTable == kWarehouseStocks)
    return SyncTables::pushGroup(kProducts);
  return SyncTables::pushGroup(operation.targetTable);
}

}  // namespace

QueuePush::QueuePush(LocalDbService& localDb, BackendClient& client, std::function<QString()> storeId,
                     EchoMemory& echoes, QObject* parent)
    : QObject(parent), m_localDb(localDb), m_client(client), m_storeId(std::move(storeId)), m_echoes(echoes) {}

QList<SyncQueueData> QueuePush::inSendingOrder(QList<SyncQueueData> operations) {
  std::stable_sort(operations.begin(), operations.end(),
                   [](const SyncQueueData& a, const SyncQueueData& b) { return sendingGroup(a) < sendingGroup(b); });
  return operations;
}

QCoro::Task<QStringList> QueuePush::run() {
  QPointer<QueuePush> self(this);
  if (m_running) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "A push is already running; this one sends nothing.";
    co_return {};
  }
  // Rows are stamped with the store they belong to; a staff device learns its owner's store from its profile, and
  // the user's own id in its place would file the rows under the wrong store.
  const QString storeId = m_storeId();
  if (storeId.isEmpty() || !m_client.auth()->session()) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The store or its session is not known yet; nothing is sent.";
    co_return {};
  }
  m_running = true;
  m_walk = {};
  const auto running = qScopeGuard([self] {
    if (self) self->m_running = false;
  });

  const QList<SyncQueueData> pending = co_await m_localDb.getPendingOperations();
  if (!self || pending.isEmpty()) co_return {};
  const QList<SyncQueueData> operations = inSendingOrder(pending);
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << QStringLiteral("Pushing %1 pending operations.").arg(operations.size());

  const OperationSender sender(m_client, m_localDb, storeId);
  for (qsizetype position = 0; position < operations.size(); ++position) {
    SyncQueueData operation = operations[position];
    if (!mayGo(operation)) continue;
    const Attempt outcome = co_await deliver(sender, operation);
    if (!self) co_return {};
    if (outcome.stopWalk) break;
    if (outcome.backendId) {
      co_await recordDelivery(operation, *outcome.backendId);
      if (!self) co_return {};
    } else {
      const bool goOn = co_await recordFailure(operation, *outcome.failure);
      if (!self) co_return {};
      if (!goOn) break;
    }
    if ((position + 1) % kPauseEvery == 0 && m_pause.count() > 0) {
      qCDebug(lcSync).noquote() << "[SyncService]" << QStringLiteral("Pausing after position %1.").arg(position + 1);
      co_await QCoro::sleepFor(m_pause);
      if (!self) co_return {};
    }
  }
  // A copy: QCoro moves from a member given to co_return.
  co_return QStringList(m_walk.delivered);
}

bool QueuePush::mayGo(SyncQueueData& operation) {
  if (const auto adopted = m_walk.adoptedIds.constFind(recordKey(operation)); adopted != m_walk.adoptedIds.constEnd())
    operation.recordId = *adopted;
  const QString key = recordKey(operation);
  if (operation.retryCount >= SyncQueueStore::kRetryLimit) {
    qCInfo(lcSync).noquote()
        << "[SyncService]"
        << QStringLiteral("Skipping operation %1 after %2 attempts.").arg(operation.id).arg(operation.retryCount);
    if (!key.isEmpty()) m_walk.held.insert(key);
    return false;
  }
  if (m_walk.held.contains(key)) {
    qCInfo(lcSync).noquote()
        << "[SyncService]"
        << QStringLiteral("Operation %1 waits behind an earlier operation of its record.").arg(describe(operation));
    return false;
  }
  return true;
}

QCoro::Task<QueuePush::Attempt> QueuePush::deliver(OperationSender sender, SyncQueueData operation) {
  QPointer<QueuePush> self(this);
  // Sent without a session the row would be refused as anonymous and wrongly kept as failed.
  if (sessionEnded()) co_return Attempt{.stopWalk = true};
  // Remembered before it is sent: its echo may come before the backend's answer.
  const bool echoes = operation.operation != SyncOperation::kStockDelta;
  if (echoes) m_echoes.remember(operation.targetTable, operation.recordId);
  Attempt outcome;
  std::exception_ptr error;
  try {
    QString decodeError;
    const std::optional<QJsonObject> payload = decodeRecord(operation.payload.toUtf8(), &decodeError);
    if (!payload) throw DataFormatError(QStringLiteral("the payload is not a JSON object: ") + decodeError);
    qCDebug(lcSync).noquote() << "[SyncService]" << QStringLiteral("Sending operation %1.").arg(describe(operation));
    // GCC 12 coroutine workaround: see docs/architecture.md (awaited apart from the braces).
    const QString backendId =
        co_await sender.send(operation.targetTable, operation.operation, operation.recordId, *payload);
    outcome.backendId = backendId;
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return Attempt{.stopWalk = true};
  if (error) {
    // A session that ended meanwhile (its renewal refused) ends the walk; the row was not judged.
    if (sessionEnded())
      outcome.stopWalk = true;
    else
      outcome.failure = PushFailure::of(error);
  }
  if (echoes) {
    // Remembered again under the id the backend's row has; forgotten when the backend did not take it.
    if (outcome.backendId) m_echoes.remember(operation.targetTable, *outcome.backendId);
    if (!outcome.backendId || *outcome.backendId != operation.recordId)
      m_echoes.forget(operation.targetTable, operation.recordId);
  }
  co_return outcome;
}

QCoro::Task<void> QueuePush::recordDelivery(SyncQueueData operation, QString backendId) {
  QPointer<QueuePush> self(this);
  if (backendId != operation.recordId) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << QStringLiteral("The %1 record %2 takes the id %3 of the same record on the backend.")
                                    .arg(operation.targetTable, operation.recordId, backendId);
    co_await m_localDb.renameRecord(operation.targetTable, operation.recordId, backendId);
    if (!self) co_return;
    m_walk.adoptedIds.insert(recordKey(operation), backendId);
  }
  co_await m_localDb.markOperationSynced(operation.id);
  if (!self) co_return;
  if (!m_walk.delivered.contains(operation.targetTable)) m_walk.delivered << operation.targetTable;
  qCDebug(lcSync).noquote() << "[SyncService]" << QStringLiteral("Sent operation %1.").arg(describe(operation));
}

QCoro::Task<bool> QueuePush::recordFailure(SyncQueueData operation, PushFailure failure) {
  QPointer<QueuePush> self(this);
  if (failure.kind == PushFailure::Kind::Refused) {
    co_await m_localDb.markOperationFailed(operation.id, failure.reason);
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << QStringLiteral(
                                       "The backend's row security refused operation %1; it stays in the queue as "
                                       "failed: %2")
                                       .arg(describe(operation), failure.description);
  } else {
    co_await m_localDb.incrementRetryCount(operation.id, failure.reason);
    qCWarning(lcSync).noquote()
        << "[SyncService]" << QStringLiteral("Operation %1 failed: %2").arg(describe(operation), failure.description);
  }
  if (!self) co_return false;
  if (const QString key = recordKey(operation); !key.isEmpty()) m_walk.held.insert(key);
  if (failure.kind != PushFailure::Kind::NoAnswer) co_return true;
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "The backend did not answer; the rest of the queue waits for the next push.";
  co_return false;
}

bool QueuePush::sessionEnded() const {
  if (m_client.auth()->session()) return false;
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "The session has ended; the rest of the queue waits for the next sign-in.";
  return true;
}
