/*
 * Decides whether the local database may serve a store, by comparing that store with the id kept
 * in the preferences. claim() runs before a store uses the data and release() when the data is
 * given up. Both clear the database first and change the id afterwards, so a failed clearing
 * leaves the id naming the store whose data is still there.
 */
#include "services/auth/local_store_claim.h"

#include "core/errors.h"
#include "core/logging.h"
#include "platform/key_value_store.h"
#include "services/localdb/local_db_service.h"

LocalStoreClaim::LocalStoreClaim(LocalDbService* localDb, KeyValueStore* preferences)
    : m_localDb(localDb), m_preferences(preferences) {}

QCoro::Task<bool> LocalStoreClaim::claim(QString store) {
  // Copies: the claim's owner may end while the store is read.
  const QPointer<LocalDbService> localDb = m_localDb;
  // QPointers turn null when their object is destroyed, which is why both are tested again after
  // each wait that precedes their use.
  const QPointer<KeyValueStore> preferences = m_preferences;
  if (!preferences || !localDb) co_return true;
  const QString previous = preferences->value(QLatin1String(kStoreKey)).toString();
  // An empty id means no store holds the claim: the new store takes it without clearing anything.
  // The same store coming back also skips the check, so its unsent operations stay.
  if (!previous.isEmpty() && previous != store) {
    try {
      // The unsent operations, failed ones included.
      const qint64 waiting = co_await localDb->getPendingCount();
      if (waiting > 0) {
        qCWarning(lcAuth).noquote() << "[LocalStoreClaim]"
                                    << QStringLiteral(
                                           "%1 operations of store %2 wait to be sent; store %3 cannot use "
                                           "this device until an account of that store has sent them")
                                           .arg(waiting)
                                           .arg(previous, store);
        // With 3 operations of store A waiting, a claim for B ends here: data and id remain A's,
        // and A can still claim.
        co_return false;
      }
      if (!localDb) co_return false;
      co_await localDb->clearAllData();
    } catch (const AppError& error) {
      qCWarning(lcAuth).noquote() << "[LocalStoreClaim]"
                                  << "Clearing the data of store" << previous << "failed:" << error.message();
      // Reached when the count fails as well as when the clearing does; an unknown count is
      // treated like waiting work.
      co_return false;
    }
  }
  if (!preferences) co_return false;
  preferences->setValue(QLatin1String(kStoreKey), store);
  co_return true;
}

// Unlike claim(), this does not count what is waiting: unsent operations are cleared too, so the
// caller has to ask beforehand.
QCoro::Task<void> LocalStoreClaim::release() {
  const QPointer<LocalDbService> localDb = m_localDb;
  const QPointer<KeyValueStore> preferences = m_preferences;
  if (!localDb) co_return;
  try {
    co_await localDb->clearAllData();
    if (preferences) preferences->remove(QLatin1String(kStoreKey));
  } catch (const AppError& error) {
    qCWarning(lcAuth).noquote() << "[LocalStoreClaim]"
                                << "clearAllData error during logout (ignored):" << error.message();
  }
}
