/*
 * Keeps one store channel open and turns what arrives on it into debounced announcements of
 * changed tables. Row changes and broadcasts meet in triggerTableSync, which fills m_pendingTables
 * and restarts the debounce timer; its timeout flushes them to tablesChanged or straight to
 * runListeners. startListening and stopListening share a lock and both go through stopChannel,
 * while the channel's status reports drive m_isConnected and the retry timer.
 */
#include "services/realtime/realtime_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/date_time.h"
#include "services/backend/backend_client.h"
#include "services/network/network_service.h"

namespace {

const QString kUserDevices = QStringLiteral("user_devices");
const QString kAll = QStringLiteral("all");
constexpr int kLongestRetrySeconds = 60;

QString compact(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Null, missing and other kinds of value give empty text, which handleChange and handleBroadcast
// take as absent.
QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble());
  return {};
}

}  // namespace

RealtimeService::RealtimeService(BackendClient& backend, StoreAccount account, NetworkService* network, QObject* parent)
    : QObject(parent), m_backend(backend), m_account(std::move(account)), m_network(network) {
  m_debounceTimer.setSingleShot(true);
  m_debounceTimer.setInterval(kDebounce);
  // A coarse timer may fire up to 5 % early, inside a burst that is still going on.
  m_debounceTimer.setTimerType(Qt::PreciseTimer);
  connect(&m_debounceTimer, &QTimer::timeout, this, [this] { flushPendingTableSyncs(); });
  m_retryTimer.setObjectName(QStringLiteral("retryTimer"));
  m_retryTimer.setSingleShot(true);
  connect(&m_retryTimer, &QTimer::timeout, this, [this] {
    // Checked again when the timer fires: the user may have signed out during the wait, and a
    // channel already left is not reopened from here.
    if (m_account.isSignedIn() && m_channel)
      detach(startListening(), lcRealtime(), QStringLiteral("Joining the store channel again"));
  });
}

RealtimeService::~RealtimeService() {
  // The channel's handlers point here; leaving it stops them. A channel still set means its client is alive.
  if (m_channel) m_backend.realtime()->removeChannel(m_channel);
}

// The profiles row is matched by its own id, the other tables by the user_id that points to the
// store.
const QList<std::pair<QString, QString>>& RealtimeService::changeFeeds() {
  static const QList<std::pair<QString, QString>> feeds{
      {QStringLiteral("products"), QStringLiteral("user_id")},
      {QStringLiteral("sales"), QStringLiteral("user_id")},
      {QStringLiteral("sale_items"), QStringLiteral("user_id")},
      {QStringLiteral("purchases"), QStringLiteral("user_id")},
      {QStringLiteral("purchase_items"), QStringLiteral("user_id")},
      {QStringLiteral("persons"), QStringLiteral("user_id")},
      {QStringLiteral("vault_transactions"), QStringLiteral("user_id")},
      {QStringLiteral("expenses"), QStringLiteral("user_id")},
      {QStringLiteral("categories"), QStringLiteral("user_id")},
      {QStringLiteral("system_settings"), QStringLiteral("user_id")},
      {QStringLiteral("warehouses"), QStringLiteral("user_id")},
      {QStringLiteral("warehouse_stocks"), QStringLiteral("user_id")},
      {kUserDevices, QStringLiteral("user_id")},
      {QStringLiteral("profiles"), QStringLiteral("id")}};
  return feeds;
}

const QStringList& RealtimeService::receivedTables() {
  static const QStringList tables = [] {
    QStringList list;
    for (const auto& [table, column] : changeFeeds()) list << table;
    // Movements have no change feed; they arrive only by name in a broadcast.
    list << QStringLiteral("item_movements");
    return list;
  }();
  return tables;
}

std::chrono::seconds RealtimeService::retryDelay(int failures) {
  // One failure gives 5 << 0 = 5 s, four give 5 << 3 = 40 s, and five give 80 s, cut to 60.
  // Capping the shift at 4 keeps it from overflowing however long the failures go on.
  const int doublings = std::clamp(failures - 1, 0, 4);
  return std::chrono::seconds(std::clamp(5 << doublings, 5, kLongestRetrySeconds));
}

QCoro::Task<void> RealtimeService::startListening() {
  QPointer<RealtimeService> self(this);
  // One start or stop at a time: two starts at once (reachability and resume) leave one channel, not two.
  const AsyncMutex::Guard guard = co_await m_channelLock.lock();
  if (!self) co_return;
  // The old channel goes before the checks below, so an early return leaves no channel open, not
  // even one of a previous store.
  stopChannel();

  const QString storeId = m_account.storeId();
  if (storeId.isEmpty()) {
    qCInfo(lcRealtime).noquote() << "[Realtime] No active user ID, skipping realtime setup.";
    co_return;
  }
  if (m_network && !m_network->isConnected()) {
    qCInfo(lcRealtime).noquote() << "[Realtime] Device is offline, skipping realtime setup to avoid socket errors.";
    co_return;
  }
  qCInfo(lcRealtime).noquote() << "[Realtime] Starting realtime channel for store user:" << storeId;
  RealtimeChannel* channel = m_backend.realtime()->channel(QLatin1String(kChannelPrefix) + storeId);
  // Set before subscribe, because the status callback ignores a channel that is not m_channel.
  m_channel = channel;
  channel->onBroadcast(QLatin1String(kSyncEvent), [this](const QJsonObject& message) { handleBroadcast(message); });
  for (const auto& [table, column] : changeFeeds()) {
    // For store "42" the filter on user_id reads "user_id=eq.42".
    channel->onPostgresChanges(ChangeFeed{table, column + QStringLiteral("=eq.") + storeId},
                               [this, table](const RealtimeChange& change) { handleChange(table, change); });
  }
  const QPointer<RealtimeChannel> subscribed(channel);
  // The outcome of the join arrives through this callback; isConnected stays false until it
  // reports Subscribed.
  channel->subscribe([this, subscribed](ChannelStatus status, const QString& error) {
    // A status of a channel that has since been replaced is not about the store channel.
    if (subscribed && subscribed == m_channel) channelStatus(status, error);
  });
  qCInfo(lcRealtime).noquote() << "[Realtime] All tables subscribed successfully.";
}

QCoro::Task<void> RealtimeService::stopListening() {
  QPointer<RealtimeService> self(this);
  const AsyncMutex::Guard guard = co_await m_channelLock.lock();
  if (self) stopChannel();
}

// Both callers hold m_channelLock, which keeps a start and a stop from interleaving here.
void RealtimeService::stopChannel() {
  // Done even without a channel. The next Subscribed then counts as a first one and asks for a
  // catch-up.
  setConnected(false);
  m_retryTimer.stop();
  if (!m_channel) return;
  // m_channel is cleared before removeChannel runs, so a status reported during the removal no
  // longer matches it and is ignored.
  m_backend.realtime()->removeChannel(std::exchange(m_channel, nullptr));
  m_debounceTimer.stop();
  // Noted tables are dropped, not flushed; the catch-up requested at the next subscription stands
  // in for them.
  m_pendingTables.clear();
  qCInfo(lcRealtime).noquote() << "[Realtime] Channel removed and stopped.";
}

void RealtimeService::channelStatus(ChannelStatus status, const QString& error) {
  if (error.isEmpty()) {
    qCInfo(lcRealtime).noquote() << "[Realtime] Channel status:" << channelStatusName(status);
    if (status == ChannelStatus::Subscribed) {
      // Read before setConnected changes it. A repeated Subscribed while already connected asks
      // for no second catch-up.
      const bool firstSubscription = !m_isConnected;
      setConnected(true);
      // The next failure starts again at the 5 second wait.
      m_retryCount = 0;
      m_retryTimer.stop();
      if (firstSubscription) emit catchUpRequested();
    } else {
      setConnected(false);
    }
  } else {
    qCWarning(lcRealtime).noquote() << "[Realtime] Channel error:" << error;
    setConnected(false);
  }
  // The status decides, not the error text: other statuses leave the channel disconnected without
  // a retry.
  if (status == ChannelStatus::ChannelError || status == ChannelStatus::TimedOut) scheduleRetry();
}

void RealtimeService::scheduleRetry() {
  m_retryTimer.stop();
  // Counted before the delay is worked out, so the first failure passes 1 and waits 5 seconds.
  ++m_retryCount;
  const std::chrono::seconds delay = retryDelay(m_retryCount);
  qCWarning(lcRealtime).noquote() << "[Realtime] Subscription failed, retrying in" << delay.count() << "seconds...";
  m_retryTimer.start(delay);
}

void RealtimeService::handleChange(const QString& table, const RealtimeChange& change) {
  QString id = textOf(change.record.value(QStringLiteral("id")));
  // A deleted row has no new record, so its id is taken from the old one.
  if (id.isEmpty()) id = textOf(change.oldRecord.value(QStringLiteral("id")));
  if (m_isEcho && m_isEcho(table, id)) {
    qCInfo(lcRealtime).noquote()
        << QStringLiteral("[Realtime] Skipping self-echo for %1 (%2) — already up to date locally.").arg(table, id);
    return;
  }
  qCInfo(lcRealtime).noquote() << "[Realtime] Change detected on table:" << table << "| event:" << change.eventType;
  triggerTableSync(table);
}

void RealtimeService::handleBroadcast(const QJsonObject& message) {
  // The sender's fields travel under "payload"; a flat message keeps them beside "type" and "event".
  const QJsonObject payload = message.value(QStringLiteral("payload")).isObject()
                                  ? message.value(QStringLiteral("payload")).toObject()
                                  : message;
  qCInfo(lcRealtime).noquote() << "[Realtime] Another device broadcast changes:" << compact(payload);
  if (textOf(payload.value(QStringLiteral("store_id"))) != m_account.storeId()) {
    qCWarning(lcRealtime).noquote() << "[Realtime] Ignored a broadcast of another store";
    return;
  }
  QStringList tables;
  // The array wins over "table", since a sender with several tables puts "multiple" there, which
  // names no table.
  if (payload.value(QStringLiteral("tables")).isArray()) {
    for (const QJsonValue& value : payload.value(QStringLiteral("tables")).toArray()) tables << textOf(value);
  } else if (const QString table = textOf(payload.value(QStringLiteral("table"))); !table.isEmpty()) {
    tables << table;
  }
  tables.removeDuplicates();
  // One "all" outweighs any tables named beside it: they are not noted, as a whole sync is
  // requested.
  if (tables.contains(kAll)) {
    emit syncRequested();
    return;
  }
  for (const QString& table : std::as_const(tables)) {
    // The device registry is refreshed only through its own change feed, not by a broadcast.
    if (table != kUserDevices) triggerTableSync(table);
  }
}

void RealtimeService::triggerTableSync(const QString& table) {
  if (!receivedTables().contains(table)) {
    qCWarning(lcRealtime).noquote() << "[Realtime] Ignored a change of an unknown table:" << table;
    return;
  }
  if (!m_pendingTables.contains(table)) m_pendingTables << table;
  // Starting a running timer restarts it: with the default 1200 ms, notes at 0 and 1000 ms lead to
  // one flush at 2200 ms.
  m_debounceTimer.start();
}

void RealtimeService::flushPendingTableSyncs() {
  if (m_pendingTables.isEmpty()) return;
  // Emptied before anything is announced, so a table noted while the flush runs waits for the next
  // one and is not lost.
  const QStringList tables = std::exchange(m_pendingTables, {});
  if (isSignalConnected(QMetaMethod::fromSignal(&RealtimeService::tablesChanged)))
    emit tablesChanged(tables);
  else
    runListeners(tables);
}

void RealtimeService::runListeners(const QStringList& changed) {
  if (changed.isEmpty()) return;
  QStringList tables = changed;
  // Stock reaches the products' screens through the products' own listeners, although products was not pulled.
  const bool touchesStock = tables.contains(QStringLiteral("warehouse_stocks")) ||
                            tables.contains(QStringLiteral("sales")) || tables.contains(QStringLiteral("purchases"));
  // A change of "sales" alone thus becomes sales and products, and flushed reports both.
  if (touchesStock && !tables.contains(QStringLiteral("products"))) tables << QStringLiteral("products");
  QList<RealtimeListener> called;
  for (const QString& table : std::as_const(tables)) {
    // A copy, so a listener may subscribe or unsubscribe while it runs without disturbing this
    // loop.
    const QList<RealtimeListener> listeners = m_tableListeners.value(table);
    for (const RealtimeListener& listener : listeners) {
      // A listener registered for both sales and products runs under the first of them and is
      // skipped under the second.
      if (called.contains(listener)) continue;
      called << listener;
      // Checked right before the call, because an earlier listener may have destroyed this one's
      // owner.
      if (listener.owner) listener.run();
    }
  }
  emit flushed(tables);
}

void RealtimeService::subscribe(QString table, RealtimeListener listener) {
  qCInfo(lcRealtime).noquote() << "[Realtime] Subscribed to:" << table;
  m_tableListeners[table] << std::move(listener);
}

void RealtimeService::unsubscribe(const QString& table, const RealtimeListener& listener) {
  // find, unlike operator[], adds no empty entry for a table nobody subscribed to.
  const auto found = m_tableListeners.find(table);
  if (found == m_tableListeners.end()) return;
  const qsizetype index = found->indexOf(listener);
  if (index >= 0) found->removeAt(index);
}

QJsonObject RealtimeService::syncEventPayload(const QString& storeId, const QStringList& tables,
                                              const QDateTime& sentAt) {
  QJsonObject payload{{QStringLiteral("store_id"), storeId},
                      {QStringLiteral("timestamp"), DateTime::fromQDateTime(sentAt).toIsoString()}};
  if (!tables.isEmpty()) payload.insert(QStringLiteral("tables"), QJsonArray::fromStringList(tables));
  // No tables give "all" and no "tables" array; one gives its own name; two or more give
  // "multiple", with the names only in the array.
  payload.insert(QStringLiteral("table"), tables.isEmpty()     ? kAll
                                          : tables.size() == 1 ? tables.first()
                                                               : QStringLiteral("multiple"));
  return payload;
}

void RealtimeService::broadcastSyncEvent(const QStringList& tables) {
  // Without a channel the message is dropped, not kept for later.
  if (!m_channel) return;
  try {
    const QJsonObject payload = syncEventPayload(m_account.storeId(), tables, Clock::now());
    m_channel->sendBroadcast(QLatin1String(kSyncEvent), payload);
    qCInfo(lcRealtime).noquote() << "[Realtime] Broadcast the changes to the other devices:" << compact(payload);
  } catch (const AppError& error) {
    qCWarning(lcRealtime).noquote() << "[Realtime] Broadcasting the changes failed:" << error.message();
  }
}

void RealtimeService::onInit() {
  if (!m_network) return;
  // Only a change of reachability acts here. onInit opens no channel itself, so on a device
  // already online the first startListening has to come from a caller.
  m_networkSubscription = connect(m_network, &NetworkService::isConnectedChanged, this, [this](bool connected) {
    if (!connected)
      detach(stopListening(), lcRealtime(), QStringLiteral("Leaving the store channel offline"));
    else if (m_account.isSignedIn())
      detach(startListening(), lcRealtime(), QStringLiteral("Joining the store channel online"));
  });
}

void RealtimeService::onClose() {
  // Disconnected first, so that reachability returning during the close cannot join the channel
  // again. The stop itself may still be waiting for the lock when onClose returns.
  disconnect(m_networkSubscription);
  detach(stopListening(), lcRealtime(), QStringLiteral("Leaving the store channel"));
}

void RealtimeService::setConnected(bool connected) {
  // Callers may repeat a state freely, as only a real change is signalled. The field is set before
  // the signal, so slots read the new value.
  if (m_isConnected == connected) return;
  m_isConnected = connected;
  emit isConnectedChanged(connected);
}
