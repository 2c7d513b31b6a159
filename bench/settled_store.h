#pragma once

#include <QString>

#include "await_task.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "signed_out_writer.h"
#include "store_generator.h"

// A copy at `path` of the generated store as a shop's store is after its first start: the one-time snapshot backfill
// has walked it, so a start on it walks nothing, as every start after the first does. A benchmark timed on the bare
// generated copy would time that walk too, running in slices beside what it measures.
inline void copySettledStore(const StoreSize& size, const QString& path) {
  copyGeneratedStore(size, 1, path);
  LocalDbService store(path);
  store.init();
  {
    LocalRepository repository(store, signedOutWriter(), noBackendWarehouses());
    repository.onInit();
    awaitTask(repository.backfillHistoricalInvoiceSnapshots());
  }
  // Closing the last connection writes the log back into the file, which is then whole on its own.
  store.onClose();
}
