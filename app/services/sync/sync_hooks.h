#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

// What the sync engine asks of the services above it, filled by the composition root; each may stay empty.
struct SyncHooks {
  // Sends the shop's preferences that the backend has not taken yet and reads the store's values again; a cycle
  // awaits it after its push.
  std::function<QCoro::Task<void>()> exchangeSettings;
  // The running application's version, which the first pull compares with the one it last ran under; unset or
  // empty: the one compiled in.
  std::function<QString()> runningVersion;
};
