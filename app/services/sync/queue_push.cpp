#include "services/sync/queue_push.h"

#include <QCoroTimer>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/logging.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/record_json.h"
#include "services/localdb/sync_operations.h"
#include "services/localdb/sync_queue_store.h"
#include "services/rules/warehouse_stock_rule.h"
#include "services/sync/echo_memory.h"
#include "services/sync/sync_tables.h"

namespace {

// The operations of one record reach the backend in queue order. Stock deltas are not tied to a record: each is
// one change of its own, applied once under its own id.
QString recordKey(const SyncQueueData& operation) {
  if (operation.operation == SyncOperation::kStockDelta) return {};
  return operation.targetTable + QLatin1Char(':') + operation.recordId;
}

// The stock deltas of one product (its own and its warehouse rows') depend on one another's order: a warehouse's
// first row starts from the product's stock, and rows are kept within their bounds. Deltas of different products
// touch different rows. An unreadable delta is ordered alone (it fails on its own).
QString stockKey(const SyncQueueData& operation) {
  QString decodeError;
  const std::optional<QJsonObject> payload = decodeRecord(operation.payload.toUtf8(), &decodeError);
  const QString product = payload ? valueText(payload->value(QLatin1String("product_id"))) : QString();
  return product.isEmpty() ? QStringLiteral("#%1").arg(operation.id) : product;
}

// The record key of the invoice a stock delta belongs to, empty for a delta of no invoice: the backend refuses an
// invoice's change before it holds the invoice.
QString invoiceKey(const SyncQueueData& operation) {
  if (operation.operation != SyncOperation::kStockDelta) return {};
  QString decodeError;
  const std::optional<QJsonObject> payload = decodeRecord(operation.payload.toUtf8(), &decodeError);
  if (!payload) return {};
  const QString invoice = valueText(payload->value(WarehouseStockRule::kInvoiceId));
  if (invoice.isEmpty()) return {};
  const QString kind = payload->value(WarehouseStockRule::kKind).toString();
  return (kind.startsWith(QLatin1String("purchase")) ? QStringLiteral("purchases:") : QStringLiteral("sales:")) +
         invoice;
}

QString describe(const SyncQueueData& operation) {
  return QStringLiteral("%1 (%2 on %3, record %4)")
      .arg(operation.id)
      .arg(operation.operation, operation.targetTable, operation.recordId);
}

// Whether a refused request was refused for what a row holds (a 4xx other than a passing limit), which sending the
// rows apart can single out; a server failure would only fail again for each half.
bool refusesARow(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const BackendError& refusal) {
    const int status = refusal.status();
    return status >= 400 && status < 500 && status != 408 && status != 429;
  } catch (...) {
    return true;
  }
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
  // The transactional tables' operations go table by table, so that a table's upserts meet in one request; a
  // record's operations keep their order. The invoices and their lines go before everything else: the backend takes
  // an invoice's stock change, and a purchase's change of a product, only for an invoice whose lines it holds (a
  // line may name a product or a person that comes after it).
  static const QStringList kInvoiceTables{QStringLiteral("sales"), QStringLiteral("sale_items"),
                                          QStringLiteral("purchases"), QStringLiteral("purchase_items")};
  const auto place = [](const SyncQueueData& operation) {
    const int group = sendingGroup(operation);
    const int table = group == 1 ? SyncTables::transactionalTables().indexOf(operation.targetTable) : 0;
    const bool invoice = group == 1 && kInvoiceTables.contains(operation.targetTable);
    return std::pair(invoice ? 0 : group + 1, table);
  };
  std::stable_sort(operations.begin(), operations.end(),
                   [&](const SyncQueueData& a, const SyncQueueData& b) { return place(a) < place(b); });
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
  for (qsizetype position = 0; position < operations.size();) {
    SyncQueueData operation = operations[position++];
    if (!mayGo(operation)) continue;
    if (operation.operation == SyncOperation::kStockDelta) {
      QList<SyncQueueData> run{operation};
      while (position < operations.size() && operations[position].operation == SyncOperation::kStockDelta) {
        SyncQueueData next = operations[position++];
        if (mayGo(next)) run.append(std::move(next));
      }
      const bool goOn = co_await sendStockDeltas(sender, std::move(run));
      if (!self) co_return {};
      if (!goOn) break;
      continue;
    }
    QList<SyncQueueData> batch{operation};
    if (OperationSender::isBulkUpsert(operation.targetTable, operation.operation)) {
      QSet<QString> records{recordKey(operation)};
      while (position < operations.size() && batch.size() < kBulkRows) {
        SyncQueueData next = operations[position];
        if (next.targetTable != operation.targetTable ||
            !OperationSender::isBulkUpsert(next.targetTable, next.operation) || records.contains(recordKey(next)))
          break;
        ++position;
        if (!mayGo(next)) continue;
        records.insert(recordKey(next));
        batch.append(std::move(next));
      }
    }
    const bool goOn = co_await sendBatch(sender, batch);
    if (!self) co_return {};
    if (!goOn) break;
  }
  co_await markDelivered();
  if (!self) co_return {};
  // A copy: QCoro moves from a member given to co_return.
  co_return QStringList(m_walk.delivered);
}

QCoro::Task<bool> QueuePush::sendBatch(OperationSender sender, QList<SyncQueueData> batch) {
  QPointer<QueuePush> self(this);
  if (batch.size() == 1) {
    const SyncQueueData operation = batch.first();
    const Attempt outcome = co_await deliver(sender, operation);
    if (!self || outcome.stopWalk) co_return false;
    co_await countRequest();
    if (!self) co_return false;
    if (outcome.backendId) {
      co_await recordDelivery(operation, *outcome.backendId);
      co_return bool(self);
    }
    co_return co_await recordFailure(operation, *outcome.failure);
  }

  if (sessionEnded()) co_return false;
  const QString table = batch.first().targetTable;
  QList<std::pair<QString, QJsonObject>> records;
  for (const SyncQueueData& operation : std::as_const(batch)) {
    QString decodeError;
    std::optional<QJsonObject> payload = decodeRecord(operation.payload.toUtf8(), &decodeError);
    // An unreadable payload is judged on its own (and the rest goes as before); the halves find it.
    if (!payload) co_return co_await sendHalves(sender, batch);
    records.append({operation.recordId, std::move(*payload)});
    m_echoes.remember(table, operation.recordId);
  }
  qCDebug(lcSync).noquote() << "[SyncService]"
                            << QStringLiteral("Sending %1 upserts of %2 in one request.").arg(batch.size()).arg(table);
  std::exception_ptr error;
  try {
    co_await sender.upsertAll(table, records);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return false;
  if (!error) {
    recordDeliveries(batch);
    co_await countRequest();
    co_return bool(self);
  }
  for (const SyncQueueData& operation : std::as_const(batch)) m_echoes.forget(table, operation.recordId);
  // A session that ended meanwhile ends the walk; the rows were not judged.
  if (sessionEnded()) co_return false;
  co_await countRequest();
  if (!self) co_return false;
  const PushFailure failure = PushFailure::of(error);
  if (failure.kind == PushFailure::Kind::NoAnswer) co_return co_await recordFailure(batch.first(), failure);
  if (!refusesARow(error)) {
    // The backend failed, not a row: each row counts the attempt, and halves would only fail again.
    for (const SyncQueueData& operation : std::as_const(batch)) {
      co_await recordFailure(operation, failure);
      if (!self) co_return false;
    }
    co_return true;
  }
  // The backend takes all the rows of a request or none: halved until the refused row is alone, the others go.
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << QStringLiteral("A request of %1 upserts of %2 was refused (%3); sending it in halves.")
                                  .arg(batch.size())
                                  .arg(table, failure.description);
  co_return co_await sendHalves(sender, batch);
}

QCoro::Task<bool> QueuePush::sendHalves(OperationSender sender, QList<SyncQueueData> batch) {
  QPointer<QueuePush> self(this);
  const qsizetype half = batch.size() / 2;
  // GCC 12: arguments named first.
  QList<SyncQueueData> first = batch.first(half);
  QList<SyncQueueData> second = batch.sliced(half);
  const bool goOn = co_await sendBatch(sender, std::move(first));
  if (!self || !goOn) co_return false;
  co_return co_await sendBatch(sender, std::move(second));
}

std::optional<qsizetype> QueuePush::DeltaRun::takeNext() {
  for (qsizetype index = 0; index < operations.size(); ++index) {
    if (taken[index] || inFlight.contains(products[index])) continue;
    taken[index] = true;
    inFlight.insert(products[index]);
    return index;
  }
  return std::nullopt;
}

QCoro::Task<bool> QueuePush::sendStockDeltas(OperationSender sender, QList<SyncQueueData> run) {
  QPointer<QueuePush> self(this);
  for (qsizetype start = 0; start < run.size(); start += kDeltaBatch) {
    if (m_walk.deltasApart) co_return co_await sendStockDeltasApart(sender, run.sliced(start));
    const bool goOn = co_await sendDeltaBatch(sender, run.sliced(start, std::min(kDeltaBatch, run.size() - start)));
    if (!self || !goOn) co_return false;
  }
  co_return true;
}

QCoro::Task<bool> QueuePush::sendDeltaBatch(OperationSender sender, QList<SyncQueueData> batch) {
  QPointer<QueuePush> self(this);
  if (sessionEnded()) co_return false;
  QList<std::pair<QString, QJsonObject>> changes;
  QList<std::exception_ptr> unreadable(batch.size());
  for (qsizetype i = 0; i < batch.size(); ++i) {
    QString decodeError;
    std::optional<QJsonObject> payload = decodeRecord(batch[i].payload.toUtf8(), &decodeError);
    if (!payload)
      unreadable[i] =
          std::make_exception_ptr(DataFormatError(QStringLiteral("the payload is not a JSON object: ") + decodeError));
    changes.append({batch[i].recordId, payload.value_or(QJsonObject())});
  }
  qCDebug(lcSync).noquote() << "[SyncService]"
                            << QStringLiteral("Sending %1 stock changes in one request.").arg(batch.size());
  OperationSender::DeltaOutcomes outcomes;
  std::exception_ptr error;
  try {
    outcomes = co_await sender.stockDeltas(changes);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return false;
  if (!error && !outcomes) {
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << "The backend takes no batches of stock changes; sending them one by one.";
    m_walk.deltasApart = true;
    co_return co_await sendStockDeltasApart(sender, batch);
  }
  // A session that ended meanwhile ends the walk; the changes were not judged.
  if (error && sessionEnded()) co_return false;
  co_await countRequest();
  if (!self) co_return false;
  if (error) {
    const PushFailure failure = PushFailure::of(error);
    if (failure.kind == PushFailure::Kind::NoAnswer) co_return co_await recordFailure(batch.first(), failure);
    for (const SyncQueueData& operation : std::as_const(batch)) {
      co_await recordFailure(operation, failure);
      if (!self) co_return false;
    }
    co_return true;
  }
  for (qsizetype i = 0; i < batch.size(); ++i) {
    const std::exception_ptr failed = unreadable[i] ? unreadable[i] : outcomes->at(i);
    if (failed)
      co_await recordFailure(batch[i], PushFailure::of(failed));
    else
      co_await recordDelivery(batch[i], batch[i].recordId);
    if (!self) co_return false;
  }
  co_return true;
}

QCoro::Task<bool> QueuePush::sendStockDeltasApart(OperationSender sender, QList<SyncQueueData> run) {
  QPointer<QueuePush> self(this);
  for (qsizetype start = 0; start < run.size();) {
    // A part ends where the pause falls, and every call of it is back before the pause.
    const qsizetype room = kPauseEvery - m_walk.requests % kPauseEvery;
    DeltaRun part;
    part.operations = run.sliced(start, std::min(room, run.size() - start));
    start += part.operations.size();
    for (const SyncQueueData& operation : std::as_const(part.operations)) part.products << stockKey(operation);
    part.taken.fill(false, part.operations.size());
    std::vector<QCoro::Task<void>> calls;
    for (int call = 0; call < std::min<qsizetype>(kDeltasInFlight, part.operations.size()); ++call)
      calls.push_back(sendDeltasOf(sender, &part));
    for (QCoro::Task<void>& call : calls) co_await call;
    if (part.error) std::rethrow_exception(part.error);
    if (!self || part.stop) co_return false;
    if (m_walk.requests % kPauseEvery == 0) co_await pauseAfterRequests();
    if (!self) co_return false;
  }
  co_return true;
}

// Never throws: the run it shares lives in the frame of sendStockDeltas, which waits for every call before it ends.
QCoro::Task<void> QueuePush::sendDeltasOf(OperationSender sender, DeltaRun* run) {
  QPointer<QueuePush> self(this);
  try {
    while (!run->stop) {
      const std::optional<qsizetype> index = run->takeNext();
      if (!index) co_return;
      const SyncQueueData operation = run->operations[*index];
      const Attempt outcome = co_await deliver(sender, operation);
      if (!self || outcome.stopWalk) {
        run->stop = true;
        co_return;
      }
      ++m_walk.requests;
      if (outcome.backendId) {
        co_await recordDelivery(operation, *outcome.backendId);
      } else {
        const bool goOn = co_await recordFailure(operation, *outcome.failure);
        if (!goOn) run->stop = true;
      }
      if (!self) {
        run->stop = true;
        co_return;
      }
      run->inFlight.remove(run->products[*index]);
    }
  } catch (...) {
    if (!run->error) run->error = std::current_exception();
    run->stop = true;
  }
}

QCoro::Task<void> QueuePush::countRequest() {
  if (++m_walk.requests % kPauseEvery == 0) co_await pauseAfterRequests();
}

QCoro::Task<void> QueuePush::pauseAfterRequests() {
  QPointer<QueuePush> self(this);
  co_await markDelivered();
  if (!self || m_pause.count() <= 0) co_return;
  qCDebug(lcSync).noquote() << "[SyncService]" << QStringLiteral("Pausing after request %1.").arg(m_walk.requests);
  co_await QCoro::sleepFor(m_pause);
}

// A delivered row whose mark is lost (the program stopped before it) is sent again by a later push, and the backend
// applies it once: upserts and soft deletes repeat harmlessly, stock deltas carry their operation id.
QCoro::Task<void> QueuePush::markDelivered() {
  if (m_walk.unmarked.isEmpty()) co_return;
  const QList<qint64> ids = std::exchange(m_walk.unmarked, {});
  co_await m_localDb.markOperationsSynced(ids);
}

void QueuePush::recordDeliveries(const QList<SyncQueueData>& batch) {
  for (const SyncQueueData& operation : batch) m_walk.unmarked << operation.id;
  if (!m_walk.delivered.contains(batch.first().targetTable)) m_walk.delivered << batch.first().targetTable;
  qCDebug(lcSync).noquote()
      << "[SyncService]" << QStringLiteral("Sent %1 upserts of %2.").arg(batch.size()).arg(batch.first().targetTable);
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
  if (const QString invoice = invoiceKey(operation); !invoice.isEmpty() && m_walk.held.contains(invoice)) {
    qCInfo(lcSync).noquote()
        << "[SyncService]"
        << QStringLiteral("Stock change %1 waits for its invoice, which was not sent.").arg(describe(operation));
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
    // GCC 12: awaited apart from the braces.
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
  m_walk.unmarked << operation.id;
  if (!m_walk.delivered.contains(operation.targetTable)) m_walk.delivered << operation.targetTable;
  qCDebug(lcSync).noquote() << "[SyncService]" << QStringLiteral("Sent operation %1.").arg(describe(operation));
}

QCoro::Task<bool> QueuePush::recordFailure(SyncQueueData operation, PushFailure failure) {
  QPointer<QueuePush> self(this);
  if (const QString key = recordKey(operation); !key.isEmpty()) m_walk.held.insert(key);
  if (failure.kind == PushFailure::Kind::NoAnswer) {
    // The backend never judged the row: no attempt is counted, so it is never shown as failed for an outage.
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << QStringLiteral(
                                    "The backend did not answer operation %1 (%2); the rest of the queue "
                                    "waits for the next push.")
                                    .arg(describe(operation), failure.description);
    co_return false;
  }
  m_walk.failed = true;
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
  co_return true;
}

bool QueuePush::sessionEnded() const {
  if (m_client.auth()->session()) return false;
  qCInfo(lcSync).noquote() << "[SyncService]"
                           << "The session has ended; the rest of the queue waits for the next sign-in.";
  return true;
}
