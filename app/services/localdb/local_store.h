#pragma once

#include "app_export.h"
#include "services/localdb/cache_store.h"
#include "services/localdb/sync_queue_store.h"

class SqliteConnection;

// The two live tables as one job on the database worker sees them: the record cache with its memory copies, and
// the sync queue. Actions of LocalDbService::runInTransaction receive it; everything they do through it belongs to
// the transaction, and reads see the writes made before them.
struct APP_EXPORT LocalStore {
  LocalStore(SqliteConnection& connection, MemoryCopies& memory) : cache(connection, memory), queue(connection) {}

  CacheStore cache;
  SyncQueueStore queue;
};
