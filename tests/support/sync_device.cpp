/*
 * Builds one test device from the application's services over a temporary store and runs its
 * asynchronous work to the end inside plain calls, through awaitTask. The constructor creates the
 * network check, the optional realtime feed and the sync service in the order they need each
 * other; the repository and the settings wait for their first use and are then kept. Local writes
 * land in the store's queue and cache, push and runCycle hand over to the sync service, and a
 * listener on the client's network manager logs each finished request.
 */
#include "sync_device.h"

#include <QNetworkReply>
#include <algorithm>

#include "await_task.h"
#include "core/service_locator.h"
#include "startup/service_registration.h"

namespace {

// The device's own preferences when the test made them, else the registered ones, as the application has them.
QCoro::Task<void> exchangeSettingsOf(SyncDevice* device) {
  // Looked up at each exchange, so settings built after the constructor take over from the
  // registered ones; with neither, the exchange ends without doing anything.
  SettingsService* settings =
      device->settings ? device->settings.get() : ServiceLocator::findIfRegistered<SettingsService>();
  if (settings) co_await settings->exchangeWithStore();
}

}  // namespace

SyncDevice::SyncDevice(std::unique_ptr<BackendClient> signedIn, Feed feed) : client(std::move(signedIn)) {
  const std::optional<BackendUser> user = client->auth()->currentUser();
  if (user) account.signIn(*user);
  // The raw pointer has to be taken before the move, which leaves ownResolver empty;
  // setBackendInReach changes the outcomes through it later.
  auto ownResolver = std::make_unique<FakeHostResolver>();
  resolver = ownResolver.get();
  network = std::make_unique<NetworkService>(std::move(ownResolver), QStringLiteral("backend.test"),
                                             QStringLiteral("resolver.test"));
  // Comes before the sync service, which receives this pointer; it stays null without the realtime
  // feed.
  if (feed == Feed::Realtime) realtime = std::make_unique<RealtimeService>(*client, storeAccountOf(auth), nullptr);
  SyncHooks hooks = syncHooksOfRegisteredServices();
  hooks.exchangeSettings = [this] { return exchangeSettingsOf(this); };
  sync = std::make_unique<SyncService>(*store.service, *client, storeAccountOf(auth), *network, preferences,
                                       realtime.get(), std::move(hooks));
  // Asks for the id at each call, so the remote services follow a later change of account.
  const auto storeId = [this] { return auth.activeUserId(); };
  warehouses = std::make_unique<WarehouseService>(client.get(), storeId, store.service.get());
  registry = std::make_unique<DeviceRegistryService>(client.get(), storeId);
  shared = std::make_unique<SharedSettingsService>(client.get(), storeId);
  connect(client->transport()->network(), &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
    // Every request of the client is a custom one, which names its method.
    const QString method =
        QString::fromLatin1(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    // Entries stand in the order the replies finish. A request that got no HTTP answer has no
    // status attribute and is logged with 0, as in "GET /rest/v1/products 0".
    requests << QStringLiteral("%1 %2 %3")
                    .arg(method, reply->url().path())
                    .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
  });
}

void SyncDevice::queue(const QString& table, const QString& operation, const QString& recordId,
                       const QJsonObject& payload) {
  awaitTask(store.service->enqueueOperation(table, operation, recordId, payload));
}

void SyncDevice::cache(const QString& table, const QJsonObject& record) {
  awaitTask(store.service->updateCacheRecord(table, record.value(QLatin1String("id")).toString(), record));
}

QStringList SyncDevice::push() {
  return awaitTask(sync->pushPendingOperations());
}

qsizetype SyncDevice::requestCount(const QString& prefix) const {
  // A plain prefix match: "GET /rest/v1/products" would also count a longer table name that begins
  // the same way, which a trailing space rules out.
  return std::count_if(requests.begin(), requests.end(), [&](const QString& r) { return r.startsWith(prefix); });
}

void SyncDevice::runCycle(bool forceFull, bool pullUpdates) {
  awaitTask(sync->syncNow(forceFull, pullUpdates));
}

QJsonObject SyncDevice::cached(const QString& table, const QString& recordId) {
  return awaitTask(store.service->getCachedRecordById(table, recordId, true)).value_or(QJsonObject());
}

QList<QVariantMap> SyncDevice::queueRows() {
  return awaitTask(store.service->database().select(
      QStringLiteral("SELECT id, record_id, retry_count, is_synced FROM sync_queue ORDER BY id;")));
}

LocalRepository& SyncDevice::repository() {
  if (!localRepository) {
    // Must exist before the repository can ask for a prefix, since the devicePrefix callback below
    // dereferences it.
    device = std::make_unique<DeviceService>(deviceInformation, preferences, auth, *registry);
    // Wired as start-up wires it: the account names the writer, the device its prefix.
    WriterIdentity identity{
        .creator =
            [this] {
              return WriterIdentity::Creator{auth.currentUserId(), auth.currentUserName()};
            },
        .userPrefix = [this] { return auth.currentInvoicePrefix(); },
        .devicePrefix = [this] { return device->devicePrefix(); },
    };
    WarehouseService* fetcher = warehouses.get();
    localRepository = std::make_unique<LocalRepository>(*store.service, std::move(identity),
                                                        [fetcher] { return fetcher->getWarehouses(); });
  }
  return *localRepository;
}

void SyncDevice::setBackendInReach(bool inReach) {
  const FakeHostResolver::Outcome outcome =
      inReach ? FakeHostResolver::answers({QHostAddress(QStringLiteral("127.0.0.1"))}) : FakeHostResolver::fails();
  // Both host names given to the NetworkService get the same outcome, so they cannot disagree
  // about the connection.
  resolver->outcomes[QStringLiteral("backend.test")] = {outcome};
  resolver->outcomes[QStringLiteral("resolver.test")] = {outcome};
  awaitTask(network->checkRealConnection(true));
}

SettingsService& SyncDevice::settingsService() {
  if (!settings) {
    // The member is set before init is awaited, so a sync cycle already finds these settings from
    // here on; later calls skip init.
    settings = std::make_unique<SettingsService>(preferences, *shared, auth);
    awaitTask(settings->init());
  }
  return *settings;
}
