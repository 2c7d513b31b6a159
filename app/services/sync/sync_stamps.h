#pragma once

#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class KeyValueStore;

// The sync engine's marks in the device's preferences, each under its own key:
//   "last_pull_<table>_<store>"    the time up to which a table of a store was pulled
//   "last_reset_check_<account>"   when the signed-in account last asked the backend for a data reset
//   "local_last_data_reset"        the last data reset of the backend that this device acted on
//   "last_active_update_<store>"   when the store's presence was last stamped on the backend
//   "app_last_run_version"         the application version the last first pull ran under
// Times are written as UTC ISO-8601 text with "Z"; an absent or unreadable time reads as none (but see
// lastDataReset).
class APP_EXPORT SyncStamps {
 public:
  explicit SyncStamps(KeyValueStore& preferences) : m_preferences(preferences) {}

  std::optional<DateTime> pullStamp(const QString& table, const QString& storeId) const;
  void setPullStamp(const QString& table, const QString& storeId, const DateTime& stamp);
  bool hasPullStamp(const QString& table, const QString& storeId) const;
  // Removes the stamps of the data tables of a store: their next pulls are full.
  void removePullStamps(const QString& storeId);

  std::optional<DateTime> resetCheck(const QString& accountId) const;
  void setResetCheck(const QString& accountId, const DateTime& time);
  // Throws DataFormatError when the stored value is not a time: acting on a reset again would empty the cache.
  std::optional<DateTime> lastDataReset() const;
  void setLastDataReset(const DateTime& reset);

  std::optional<DateTime> lastActiveUpdate(const QString& storeId) const;
  void setLastActiveUpdate(const QString& storeId, const DateTime& time);

  std::optional<QString> lastRunVersion() const;
  void setLastRunVersion(const QString& version);

 private:
  std::optional<DateTime> time(const QString& key) const;
  void setTime(const QString& key, const DateTime& time);

  KeyValueStore& m_preferences;
};
