/*
 * Turns each sync mark into a preference key and its time into text and back. The accessors for
 * tables, stores and accounts build their key with a helper and go through time() and setTime(),
 * so the times written share one UTC form. lastDataReset() reads the preferences itself because it
 * must tell a missing value from an unreadable one, which time() reports alike.
 */
#include "services/sync/sync_stamps.h"

#include "core/errors.h"
#include "platform/key_value_store.h"
#include "services/sync/sync_tables.h"

namespace {

// The two-argument arg() fills both places in one pass, so a "%1" inside a name is not replaced
// again; "sales" and "s1" give "last_pull_sales_s1".
QString pullKey(const QString& table, const QString& storeId) {
  return QStringLiteral("last_pull_%1_%2").arg(table, storeId);
}

QString resetCheckKey(const QString& accountId) {
  return QStringLiteral("last_reset_check_") + accountId;
}

QString lastActiveKey(const QString& storeId) {
  return QStringLiteral("last_active_update_") + storeId;
}

const QString kLastDataReset = QStringLiteral("local_last_data_reset");
const QString kLastRunVersion = QStringLiteral("app_last_run_version");

}  // namespace

std::optional<DateTime> SyncStamps::pullStamp(const QString& table, const QString& storeId) const {
  return time(pullKey(table, storeId));
}

void SyncStamps::setPullStamp(const QString& table, const QString& storeId, const DateTime& stamp) {
  setTime(pullKey(table, storeId), stamp);
}

bool SyncStamps::hasPullStamp(const QString& table, const QString& storeId) const {
  return m_preferences.contains(pullKey(table, storeId));
}

// Goes by the list of data tables, not by the keys present, so a stamp set under another table
// name stays.
void SyncStamps::removePullStamps(const QString& storeId) {
  for (const QString& table : SyncTables::dataTables()) m_preferences.remove(pullKey(table, storeId));
}

std::optional<DateTime> SyncStamps::resetCheck(const QString& accountId) const {
  return time(resetCheckKey(accountId));
}

void SyncStamps::setResetCheck(const QString& accountId, const DateTime& time) {
  setTime(resetCheckKey(accountId), time);
}

std::optional<DateTime> SyncStamps::lastDataReset() const {
  const QVariant value = m_preferences.value(kLastDataReset);
  if (!value.isValid()) return std::nullopt;
  const std::optional<DateTime> reset = DateTime::parse(value.toString());
  if (!reset) throw DataFormatError(QStringLiteral("the stored data reset time is not a time: ") + value.toString());
  return reset;
}

void SyncStamps::setLastDataReset(const DateTime& reset) {
  setTime(kLastDataReset, reset);
}

std::optional<DateTime> SyncStamps::lastActiveUpdate(const QString& storeId) const {
  return time(lastActiveKey(storeId));
}

void SyncStamps::setLastActiveUpdate(const QString& storeId, const DateTime& time) {
  setTime(lastActiveKey(storeId), time);
}

std::optional<QString> SyncStamps::lastRunVersion() const {
  const QVariant version = m_preferences.value(kLastRunVersion);
  if (!version.isValid()) return std::nullopt;
  return version.toString();
}

void SyncStamps::setLastRunVersion(const QString& version) {
  m_preferences.setValue(kLastRunVersion, version);
  m_preferences.sync();
}

std::optional<DateTime> SyncStamps::time(const QString& key) const {
  const QVariant value = m_preferences.value(key);
  if (!value.isValid()) return std::nullopt;
  return DateTime::parse(value.toString());
}

// Converts to UTC before writing: 14:00 at +02:00 is stored as 12:00 UTC, so marks made in
// different time zones stay comparable.
void SyncStamps::setTime(const QString& key, const DateTime& time) {
  m_preferences.setValue(key, time.toUtc().toIsoString());
}
