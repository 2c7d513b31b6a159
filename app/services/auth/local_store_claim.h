#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include "app_export.h"

class KeyValueStore;
class LocalDbService;

// Which store the local record cache and sync queue belong to, kept in the preferences under
// "local_data_store_id". A device serves one store at a time: the data another store left is cleared only when
// nothing of it waits to be sent, so an account of another store cannot sign in while that store's sales wait.
// Without a local store or preferences every store may use the device.
class APP_EXPORT LocalStoreClaim {
 public:
  static constexpr char kStoreKey[] = "local_data_store_id";

  LocalStoreClaim(LocalDbService* localDb, KeyValueStore* preferences);

  // Whether the local store may serve `store`: it holds that store's data or none; the data another store left is
  // cleared when nothing of it waits to be sent. False (and logged) while it waits or when clearing fails.
  QCoro::Task<bool> claim(QString store);
  // Empties the record cache and the queue and forgets their store (the sign-out the user asks for); a failure is
  // logged and leaves the claim as it was.
  QCoro::Task<void> release();

 private:
  QPointer<LocalDbService> m_localDb;
  QPointer<KeyValueStore> m_preferences;
};
