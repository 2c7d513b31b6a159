/*
 * Keeps the failed queue rows as a flat list model and carries out the sheet's actions on them.
 * The invokable methods only start the matching coroutine detached; the coroutine changes the
 * queue through the local store or the sync engine, then load() rebuilds the whole list, so rows
 * are not edited in place. This object can be destroyed during a wait, hence the AliveGuard checks
 * before members are touched again.
 */
#include "presentation/sync/sync_errors_sheet_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "services/localdb/local_db_service.h"
#include "services/sync/sync_service.h"

SyncErrorsSheetState::SyncErrorsSheetState(LocalDbService* localDb, SyncService* sync, Navigator* navigator,
                                           QObject* parent)
    : QAbstractListModel(parent), m_localDb(localDb), m_sync(sync), m_navigator(navigator) {
  // m_loading starts out true, so the setLoading(true) inside this first load emits nothing; the
  // first loadingChanged comes when the load ends.
  detach(load(), lcUi(), QStringLiteral("Loading the failed operations"));
}

int SyncErrorsSheetState::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SyncErrorsSheetState::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.size()) return {};
  const Row& row = m_rows[index.row()];
  switch (role) {
    case OperationIdRole:
      return row.id;
    case TitleRole:
      return row.text.title;
    case QueuedAtRole:
      return row.text.queuedAt;
    case DetailRole:
      return row.text.detail;
    case ErrorRole:
      return row.text.error;
    case RemovableRole:
      return row.text.removable;
  }
  return {};
}

QHash<int, QByteArray> SyncErrorsSheetState::roleNames() const {
  return {{OperationIdRole, "operationId"}, {TitleRole, "title"}, {QueuedAtRole, "queuedAt"},
          {DetailRole, "detail"},           {ErrorRole, "error"}, {RemovableRole, "removable"}};
}

QString SyncErrorsSheetState::retryAllText() const {
  return QStringLiteral("إعادة محاولة كافة العمليات (%1)").arg(count());
}

QCoro::Task<void> SyncErrorsSheetState::load() {
  const AliveGuard self(this);
  setLoading(true);
  // Filled apart from m_rows, so the old rows stay visible during the read. Without a store, or
  // when the read throws, it stays empty and the sheet ends with no rows and loading off.
  QList<SyncQueueData> failed;
  if (m_localDb) {
    try {
      failed = co_await m_localDb->getFailedOperations();
    } catch (const std::exception& error) {
      qCWarning(lcUi).noquote() << "[SyncErrorsSheet]"
                                << "Reading the failed operations failed:" << error.what();
    }
  }
  if (!self) co_return;
  beginResetModel();
  m_rows.clear();
  // The texts are built once per load, so data() only hands out stored values; a later change in
  // the queue shows after the next load.
  for (const SyncQueueData& operation : failed) m_rows.append({operation.id, FailedOperationText::of(operation)});
  endResetModel();
  emit countChanged();
  setLoading(false);
}

QCoro::Task<void> SyncErrorsSheetState::retryOperation(qint64 id) {
  const AliveGuard self(this);
  if (!m_localDb) co_return;
  co_await m_localDb->resetOperationRetry(id);
  if (!self) co_return;
  co_await load();
  // The cycle starts after the reload and is not awaited, so the list shows the queue as it was
  // before the cycle ran.
  if (self && m_sync) detach(m_sync->syncNow(), lcSync(), QStringLiteral("The sync cycle after a retry"));
}

QCoro::Task<void> SyncErrorsSheetState::retryAllOperations() {
  const AliveGuard self(this);
  // Loading is switched on here to cover the awaited cycle too; the load() that follows switches
  // it off.
  setLoading(true);
  if (m_sync) co_await m_sync->retryAllFailedOperations();
  if (self) co_await load();
}

QCoro::Task<void> SyncErrorsSheetState::removeOperation(qint64 id) {
  const AliveGuard self(this);
  const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](const Row& row) { return row.id == id; });
  // The removable flag is checked here as well as being offered to the view, so a call for a stock
  // change ends before any dialog opens. An id no longer in the list ends here too.
  if (row == m_rows.cend() || !row->text.removable || !m_navigator || !m_localDb) co_return;
  // The question is built before the first wait: a load() that finishes while the dialog is open
  // clears m_rows and would leave the iterator dangling.
  QCoro::Task<QVariant> answering =
      m_navigator->openDialog(kRemovalDialog, {{QStringLiteral("question"), row->text.removalQuestion()}});
  const QVariant answer = co_await answering;
  // A dialog that closes without an answer gives an invalid QVariant, which toBool() reads as
  // false, so nothing is deleted. The store is checked again because it may have gone during the
  // wait.
  if (!self || !answer.toBool() || !m_localDb) co_return;
  co_await m_localDb->deleteOperation(id);
  if (self) co_await load();
}

void SyncErrorsSheetState::setLoading(bool loading) {
  if (m_loading == loading) return;
  m_loading = loading;
  emit loadingChanged();
}

void SyncErrorsSheetState::retry(qint64 id) {
  detach(retryOperation(id), lcUi(), QStringLiteral("Retrying an operation"));
}

void SyncErrorsSheetState::retryAll() {
  detach(retryAllOperations(), lcUi(), QStringLiteral("Retrying the failed operations"));
}

void SyncErrorsSheetState::remove(qint64 id) {
  detach(removeOperation(id), lcUi(), QStringLiteral("Removing an operation"));
}
