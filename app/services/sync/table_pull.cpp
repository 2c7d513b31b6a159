/*
 * Brings one table of one store from the backend into the record cache. pull() picks the stamp,
 * has fetch() load the rows, completes them from cached records where needed, writes the cache and
 * moves the stamp last, so after a failure the next pull asks for the same rows again. fetch()
 * rethrows its errors, which pull() turns into a log line and false. The object may be destroyed
 * while a pull waits, so pull() checks a QPointer before using members again.
 */
#include "services/sync/table_pull.h"

#include <QJsonArray>
#include <QPointer>

#include "core/errors.h"
#include "core/logging.h"
#include "data/models/record_map.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/sync/pulled_rows.h"
#include "services/sync/sync_stamps.h"

namespace {

const QString kSales = QStringLiteral("sales");
const QString kVault = QStringLiteral("vault_transactions");

// The newest "updated_at" among the rows that carry a readable one.
std::optional<DateTime> newestUpdate(const QList<QJsonObject>& rows) {
  std::optional<DateTime> newest;
  for (const QJsonObject& row : rows) {
    // Rows without a readable date are passed over; when no row has one, pull() stamps the table
    // with the device's time.
    const std::optional<DateTime> updated = RecordMap::lenientDate(row, "updated_at");
    if (updated && (!newest || *updated > *newest)) newest = updated;
  }
  return newest;
}

}  // namespace

TablePull::TablePull(BackendClient& client, LocalDbService& localDb, SyncStamps& stamps, QObject* parent)
    : QObject(parent), m_client(client), m_localDb(localDb), m_stamps(stamps) {}

// The strings are taken by value because the coroutine's frame must own them: a reference could
// dangle while a co_await is pending.
QCoro::Task<bool> TablePull::pull(QString table, QString storeId, bool forceFull) {
  if (storeId.isEmpty()) co_return false;
  QPointer<TablePull> self(this);
  // Read before the request, so a row changed on the backend during the fetch does not fall behind
  // a stamp taken after it.
  const DateTime now = DateTime::nowUtc();
  // From here on an empty stamp means a full pull: no time filter in fetch(), and replacement
  // instead of a merge.
  std::optional<DateTime> stamp = forceFull ? std::nullopt : m_stamps.pullStamp(table, storeId);
  if (stamp && *stamp > now) {
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << QStringLiteral(
                                       "The pull stamp of %1 (%2) lies in the future; using the "
                                       "device's time instead.")
                                       .arg(table, stamp->toIsoString());
    // kOverlap comes off here and again in fetch(): at 12:00 a stamp of 15:00 becomes 11:55, and
    // the query asks for rows from 11:50 on.
    stamp = DateTime::fromMicroseconds(now.microsecondsSinceEpoch() - kOverlap.count() * 1'000'000, true);
  }

  try {
    QList<QJsonObject> rows = co_await fetch(table, storeId, true, stamp);
    if (!self) co_return false;
    if (rows.isEmpty()) {
      // An empty full pull changes neither cache nor stamp, so a table that had no stamp is pulled
      // in full again next time.
      if (stamp && *stamp < now) m_stamps.setPullStamp(table, storeId, now);
      co_return false;
    }
    if (PulledRows::keepsLocalFields(table)) {
      const QList<QJsonObject> cached = co_await m_localDb.getAllCachedRecords(table);
      if (!self) co_return false;
      PulledRows::carryOverLocalFields(rows, cached);
      if (table == kSales) {
        const QList<QJsonObject> vault = co_await m_localDb.getAllCachedRecords(kVault);
        if (!self) co_return false;
        PulledRows::repairPaymentMethods(rows, vault);
      }
    }
    // Count and newest time are taken now because the rows are moved away by the cache call below.
    const qsizetype count = rows.size();
    const std::optional<DateTime> newest = newestUpdate(rows);
    if (stamp) {
      co_await m_localDb.mergeDataCacheRecords(table, std::move(rows));
    } else {
      QList<TableRecords> replacement{TableRecords{table, std::move(rows)}};
      co_await m_localDb.replaceDataCacheSafely(std::move(replacement));
    }
    if (!self) co_return false;
    // With now at 12:00, a newest row of 11:58 sets the stamp to 11:58, while one of 12:03 sets it
    // to 12:00.
    m_stamps.setPullStamp(table, storeId, newest && *newest <= now ? *newest : now);
    qCInfo(lcSync).noquote() << "[SyncService]"
                             << QStringLiteral("Stored %1 rows of %2 for store %3 (%4).")
                                    .arg(count)
                                    .arg(table, storeId,
                                         stamp ? QStringLiteral("incremental pull") : QStringLiteral("full pull"));
    co_return true;
  } catch (const AppError& error) {
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << QStringLiteral("Pulling %1 failed: %2").arg(table, error.message());
  } catch (const std::exception& error) {
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << QStringLiteral("Pulling %1 failed: %2").arg(table, QString::fromUtf8(error.what()));
  }
  co_return false;
}

QCoro::Task<QList<QJsonObject>> TablePull::fetch(QString table, QString storeId, bool includeDeleted,
                                                 std::optional<DateTime> updatedAfter) {
  TableQuery query = m_client.from(table);
  query.select(PulledRows::columnsOf(table)).eq(QStringLiteral("user_id"), storeId);
  // pull() asks for deleted rows too, so a deletion made elsewhere reaches the cache as an updated
  // row.
  if (!includeDeleted) query.eq(QStringLiteral("is_deleted"), false);
  if (updatedAfter) {
    const DateTime since =
        DateTime::fromMicroseconds(updatedAfter->microsecondsSinceEpoch() - kOverlap.count() * 1'000'000, true);
    query.filter(RestFilter::gte(QStringLiteral("updated_at"), since.toIsoString()));
  }
  // Paged reads need one fixed order; without it a row could turn up on two pages or on none.
  query.order(QStringLiteral("id"), SortOrder::Ascending, NullsOrder::Last);
  try {
    const QJsonArray pages = co_await query.allPages();
    QList<QJsonObject> rows;
    rows.reserve(pages.size());
    for (const QJsonValue& row : pages) rows.append(row.toObject());
    qCDebug(lcSync).noquote() << "[SyncService]"
                              << QStringLiteral("Fetched %1 rows of %2 for store %3 (%4).")
                                     .arg(rows.size())
                                     .arg(table, storeId,
                                          updatedAfter ? QStringLiteral("incremental") : QStringLiteral("whole"));
    co_return rows;
  } catch (const AppError& error) {
    qCWarning(lcSync).noquote() << "[SyncService]"
                                << QStringLiteral("Fetching %1 failed: %2").arg(table, error.message());
    // Passed on so that a caller can tell a failure from a table without rows; pull() then logs it
    // once more.
    throw;
  }
}
