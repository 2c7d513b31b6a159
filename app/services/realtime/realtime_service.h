#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>

#include "app_export.h"
#include "core/async_mutex.h"
#include "services/backend/realtime_channel.h"
#include "services/realtime/realtime_listener.h"
#include "services/realtime/store_account.h"

class BackendClient;
class NetworkService;

// Keeps this device current with what the store's other devices change. One channel per store,
// "zelmora_realtime_" + the store id, carries the row changes of the store's tables and the "sync_event" broadcast
// a device sends after pushing its queue. A change only notes its table; once no change has come for kDebounce the
// noted tables are announced (tablesChanged): the sync engine pulls the cached ones and answers with runListeners
// for those that brought rows and those the cache does not hold (the profile, the settings, the device registry),
// whose listeners read the backend themselves. Each listener runs once per flush. The echo of this device's own
// push (the echo check the sync engine sets) is dropped before it notes anything; an "all" broadcast asks for a
// sync cycle (syncRequested) instead of noting tables. The feed knows nothing of the engine: it announces, the
// engine connects.
//
// Table names from the network (a change's table, a broadcast's "table"/"tables") are taken only when they are
// one of receivedTables(); a broadcast counts only when its "store_id" is this device's store.
//
// A channel that fails to join (an error or no answer) is joined again after 5, 10, 20, 40 and then every 60
// seconds while the user stays signed in; a closed channel waits for reachability, resume or sign-in to start it.
// A channel subscribed again after a stop or a failure asks for a catch-up (catchUpRequested): what changed
// meanwhile reached no listener. startListening and stopListening run one at a time, so at most one store channel
// is ever open.
class APP_EXPORT RealtimeService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

 public:
  static constexpr std::chrono::milliseconds kDebounce{1200};
  static constexpr char kChannelPrefix[] = "zelmora_realtime_";
  static constexpr char kSyncEvent[] = "sync_event";

  // `network` may be null: reachability is then not consulted.
  RealtimeService(BackendClient& backend, StoreAccount account, NetworkService* network, QObject* parent = nullptr);
  ~RealtimeService() override;

  // The tables of the change feeds, in the order they are registered, with the column their store filter is on.
  static const QList<std::pair<QString, QString>>& changeFeeds();
  // Every table name accepted from the network: the change feeds' tables and item_movements.
  static const QStringList& receivedTables();
  // The wait before the retry after `failures` consecutive failed joins: 5 s doubled per earlier failure, at most
  // 60 s.
  static std::chrono::seconds retryDelay(int failures);

  bool isConnected() const { return m_isConnected; }

  // (Re)opens the store channel; without a store or reachability it stays closed.
  QCoro::Task<void> startListening();
  QCoro::Task<void> stopListening();

  // A listener is kept for as long as this service lives; subscribing twice keeps it twice.
  void subscribe(QString table, RealtimeListener listener);
  // Removes the first listener of the table equal to `listener`.
  void unsubscribe(const QString& table, const RealtimeListener& listener);
  // Notes a table for the next debounced flush.
  void triggerTableSync(const QString& table);
  // The quiet time after the last note before the flush: kDebounce unless set.
  void setDebounce(std::chrono::milliseconds debounce) { m_debounceTimer.setInterval(debounce); }
  // Whether a reported change of a record is the echo of this device's own delivery; unset, none is.
  void setEchoCheck(std::function<bool(const QString& table, const QString& recordId)> isEcho) {
    m_isEcho = std::move(isEcho);
  }
  // Runs the listeners of the tables that changed, each listener once (a sale, a purchase or a stock row also runs
  // the products' listeners), then reports the flush; nothing for none. The answer to tablesChanged.
  void runListeners(const QStringList& changed);
  // Tells the store's other devices which tables this device pushed; never fails. The sync engine calls it after a
  // push that delivered something.
  void broadcastSyncEvent(const QStringList& tables);
  // The broadcast payload for `tables`, sent by store `storeId` at local time `sentAt`.
  static QJsonObject syncEventPayload(const QString& storeId, const QStringList& tables, const QDateTime& sentAt);

  // Watches reachability: back on with a signed-in user starts listening, lost stops it.
  void onInit();
  void onClose();

 signals:
  void isConnectedChanged(bool connected);
  // The tables noted since the last flush, kDebounce after the last note. Whoever pulls them answers with
  // runListeners; while nobody is connected, every noted table counts as changed.
  void tablesChanged(QStringList tables);
  // A device of the store asked every device for a whole sync cycle.
  void syncRequested();
  // The channel is subscribed again after a stop or a failure: what changed meanwhile reached no listener.
  void catchUpRequested();
  // A flush ran the listeners of `tables`: screen controllers reload on it.
  void flushed(QStringList tables);

 private:
  void stopChannel();
  void channelStatus(ChannelStatus status, const QString& error);
  void scheduleRetry();
  void handleChange(const QString& table, const RealtimeChange& change);
  void handleBroadcast(const QJsonObject& message);
  void flushPendingTableSyncs();
  void setConnected(bool connected);

  BackendClient& m_backend;
  StoreAccount m_account;
  QPointer<NetworkService> m_network;
  std::function<bool(const QString&, const QString&)> m_isEcho;
  AsyncMutex m_channelLock;
  QPointer<RealtimeChannel> m_channel;
  bool m_isConnected = false;
  QHash<QString, QList<RealtimeListener>> m_tableListeners;
  QStringList m_pendingTables;
  QTimer m_debounceTimer{this};
  QTimer m_retryTimer{this};
  int m_retryCount = 0;
  QMetaObject::Connection m_networkSubscription;
};
