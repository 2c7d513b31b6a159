#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "fake_device_information.h"
#include "fake_host_resolver.h"
#include "platform/key_value_store.h"
#include "services/backend/backend_client.h"
#include "services/devices/device_service.h"
#include "services/network/network_service.h"
#include "services/realtime/realtime_service.h"
#include "services/remote/device_registry_service.h"
#include "services/remote/shared_settings_service.h"
#include "services/remote/warehouse_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"
#include "services/sync/sync_service.h"
#include "temporary_store.h"
#include "test_account.h"

// One device of a store: its own record cache and queue on a temporary file, its preferences beside it, a backend
// client signed in as one of the store's accounts, that account as the signed-in user, reachability answered by
// `resolver` (the backend counts as reachable until a check says otherwise), and the SyncService over them, filled
// as the application fills it; with `Feed::Realtime` also the realtime feed the engine follows (not listening until
// asked). Every request the client sends is listed in `requests` as "METHOD /path status".
class SyncDevice : public QObject {
 public:
  enum class Feed { None, Realtime };
  // `client` is signed in; its user becomes the device's signed-in user (the store owner).
  explicit SyncDevice(std::unique_ptr<BackendClient> client, Feed feed = Feed::None);

  QString storeId() const { return auth.activeUserId(); }
  void queue(const QString& table, const QString& operation, const QString& recordId, const QJsonObject& payload);
  void cache(const QString& table, const QJsonObject& record);
  QStringList push();
  // How many of `requests` start with `prefix` ("GET /rest/v1/products").
  qsizetype requestCount(const QString& prefix) const;
  void runCycle(bool forceFull = false, bool pullUpdates = true);
  // The cached record of the table with this id, deleted or not; an empty map when none is cached.
  QJsonObject cached(const QString& table, const QString& recordId);
  // Every queue row, synced ones included, oldest first: "id", "record_id", "retry_count", "is_synced".
  QList<QVariantMap> queueRows();
  // The device's repository, built at the first call, for writes as the screens make them.
  LocalRepository& repository();
  // Whether the backend answers, as the next forced reachability check will find.
  void setBackendInReach(bool inReach);
  // The device's own preferences, built and read at the first call; its sync cycles exchange them with the store
  // from then on (before that, the registered SettingsService's, as the application has it).
  SettingsService& settingsService();

  TemporaryStore store;
  KeyValueStore preferences{store.folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<BackendClient> client;
  // The client's user signed in with an empty profile row, without asking the backend.
  TestAccount account{&preferences, store.service.get()};
  AuthService& auth = account.auth;
  FakeHostResolver* resolver = nullptr;  // owned by `network`
  std::unique_ptr<NetworkService> network;
  std::unique_ptr<RealtimeService> realtime;
  std::unique_ptr<SyncService> sync;
  FakeDeviceInformation deviceInformation;
  // The remote store's services, for the signed-in store.
  std::unique_ptr<WarehouseService> warehouses;
  std::unique_ptr<DeviceRegistryService> registry;
  std::unique_ptr<SharedSettingsService> shared;
  std::unique_ptr<DeviceService> device;
  std::unique_ptr<LocalRepository> localRepository;
  std::unique_ptr<SettingsService> settings;
  QStringList requests;
};
