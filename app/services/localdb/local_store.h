#pragma once

#include "app_export.h"
#include "services/localdb/balance_marks.h"
#include "services/localdb/cache_store.h"
#include "services/localdb/snapshot_marks.h"
#include "services/localdb/sync_queue_store.h"

class SqliteConnection;

// The live tables as one job on the database worker sees them: the record cache with its memory copies, the sync
// queue, the persons whose balance is due for recalculation and the records due for the snapshot backfill. Actions of
// LocalDbService::runInTransaction receive it; everything they do through it belongs to the transaction, and reads see
// the writes made before them.
struct APP_EXPORT LocalStore {
  LocalStore(SqliteConnection& connection, MemoryCopies& memory)
      : cache(connection, memory), queue(connection), balanceMarks(connection), snapshotMarks(connection) {}

  CacheStore cache;
  SyncQueueStore queue;
  BalanceMarks balanceMarks;
  SnapshotMarks snapshotMarks;
};
