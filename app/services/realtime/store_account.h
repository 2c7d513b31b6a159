#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

// What the sync engine and the realtime feed know of the account signed in on this device. The account service
// sits above them, so the composition root fills these from it; every function must be set.
struct StoreAccount {
  // The store whose rows are pushed, pulled and heard: the owner's for a staff member; empty while not known.
  std::function<QString()> storeId;
  // The signed-in account's own id; empty when nobody is signed in.
  std::function<QString()> accountId;
  std::function<bool()> isSignedIn;
  // A platform administrator's account holds no store: nothing is synced for it.
  std::function<bool()> isAdministrator;
  // Loads the account's profile when it is not known yet: a staff member's store is its owner's, which only the
  // profile tells.
  std::function<QCoro::Task<void>()> loadMissingProfile;
};
