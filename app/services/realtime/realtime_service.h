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

#include "app_export.h"
#include "core/async_mutex.h"
#include "services/backend/realtime_channel.h"
#include "services/realtime/realtime_listener.h"

class AuthService;
class BackendClient;
class NetworkService;
class SyncService;

// Keeps this device current with what the store's other devices change. One channel per store,
// "zelmora_realtime_" + the store id, carries the row changes of the store's tables and the "sync_event" broadcast
// a device sends after pushing its queue. A change only notes its table; once no change has come for kDebounce the
// noted data tables are pulled at once (SyncService::pullTable) and the listeners of the tables that brought rows
// run, each listener once. The rows the cache does not hold (the profile, the settings, the device registry) are not
// pulled: their listeners read the backend themselves, so a change of them always runs them. The echo of this
// device's own push (SyncService::wasRecentlyPushed) is dropped before it notes anything; an "all" broadcast starts
// a sync cycle instead of noting tables.
//
// Table names from the network (a change's table, a broadcast's "table"/"tables") are taken only when they are
// one of receivedTables(); a broadcast counts only when its "store_id" is this device's store.
//
// A channel that fails to join (an error or no answer) is joined again after 5, 10, 20, 40 and then every 60
// seconds while the user stays signed in; a closed channel waits for reachability, resume or sign-in to start it.
// A channel subscribed again after a stop or a failure starts one catch-up cycle (what changed meanwhile reached no
// listener), unless a cycle runs, one ended less than kCatchUpAfterSync ago, or the last catch-up started less than
// kCatchUpInterval ago. startListening and stopListening run one at a time, so at most one store channel is ever
// open.
class APP_EXPORT RealtimeService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

 public:
  static constexpr std::chrono::milliseconds kDebounce{1200};
  static constexpr std::chrono::seconds kCatchUpAfterSync{15};
  static constexpr std::chrono::seconds kCatchUpInterval{20};
  static constexpr char kChannelPrefix[] = "zelmora_realtime_";
  static constexpr char kSyncEvent[] = "sync_event";

  // `sync` may be null (changes are then not pulled and every noted table counts as changed), and so may `network`
  // (reachability is then not consulted).
  RealtimeService(BackendClient& backend, AuthService& auth, SyncService* sync, NetworkService* network,
                  QObject* parent = nullptr);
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
  // Notes a table for the next debounced pull.
  void triggerTableSync(const QString& table);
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
  // A debounced flush ran the listeners of `tables` (tests and diagnostics).
  void flushed(QStringList tables);

 private:
  void stopChannel();
  void channelStatus(ChannelStatus status, const QString& error);
  void scheduleRetry();
  void startCatchUpSync();
  void handleChange(const QString& table, const RealtimeChange& change);
  void handleBroadcast(const QJsonObject& message);
  QCoro::Task<void> flushPendingTableSyncs();
  void runListeners(const QStringList& tables);
  void setConnected(bool connected);
  bool isSignedIn() const;

  BackendClient& m_backend;
  AuthService& m_auth;
  QPointer<SyncService> m_sync;
  QPointer<NetworkService> m_network;
  AsyncMutex m_channelLock;
  QPointer<RealtimeChannel> m_channel;
  bool m_isConnected = false;
  QHash<QString, QList<RealtimeListener>> m_tableListeners;
  QStringList m_pendingTables;
  QTimer m_debounceTimer{this};
  QTimer m_retryTimer{this};
  int m_retryCount = 0;
  QDateTime m_lastRealtimeSyncTime = QDateTime::fromMSecsSinceEpoch(0);
  QMetaObject::Connection m_networkSubscription;
};
