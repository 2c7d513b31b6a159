#pragma once

#include <QHash>
#include <QString>
#include <chrono>

#include "app_export.h"

// The records this device is delivering or delivered a moment ago, by table and record id, so that the realtime feed
// can ignore the echo of its own changes. A record is remembered before it is sent, since its echo may arrive before
// the backend's answer does. It lives in memory only; time comes from Clock (kept as UTC milliseconds: a local time's
// age asks the time zone each time, which a push of thousands of rows pays for) and ages count in whole seconds.
class APP_EXPORT EchoMemory {
 public:
  static constexpr std::chrono::seconds kEchoWindow{12};
  // When a new entry takes the memory past kPruneAbove entries, and past twice the entries the last pruning left,
  // the entries older than kPruneAge go: a long push of young entries prunes now and then, not at every entry.
  static constexpr int kPruneAbove = 200;
  static constexpr std::chrono::seconds kPruneAge{15};

  // An empty record id is ignored.
  void remember(const QString& table, const QString& recordId);
  // A record whose delivery failed: there is no echo to ignore.
  void forget(const QString& table, const QString& recordId);
  // Whether the record was delivered at most kEchoWindow ago; an entry found older is forgotten. Never true for
  // products and warehouse stock rows: every device moves their stock by deltas, so the server's value must always
  // come back, although their deliveries are remembered like any other.
  bool wasRecentlyPushed(const QString& table, const QString& recordId);
  qsizetype size() const { return m_deliveredAt.size(); }

 private:
  QHash<QString, qint64> m_deliveredAt;  // UTC milliseconds since the epoch
  qsizetype m_pruneAbove = kPruneAbove;
};
