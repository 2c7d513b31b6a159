/*
 * Gives the installation a lasting id, keeps its invoice prefix in step with its registry row and
 * registers again when the signed-in store changes. init() has to run first: followStore() ignores
 * access changes until there is an id, and init() ends by calling it to pick up a session that
 * already exists. checkAndRegisterDevice() then reads the rows through readOwnRow(), which passes
 * the prefix to setDevicePrefix(), and writes the row back. The object may be destroyed while a
 * coroutine waits, so after a co_await members are touched only once a QPointer has been tested.
 */
#include "services/devices/device_service.h"

#include <QPointer>

#include "core/detach.h"
#include "core/logging.h"
#include "data/models/record_id.h"
#include "platform/device_information.h"
#include "platform/key_value_store.h"
#include "services/auth/auth_service.h"
#include "services/devices/device_list_cache.h"
#include "services/remote/device_registry_service.h"

namespace {
const QString kDeviceIdKey = QStringLiteral("unique_device_id");
// The last prefix read from the registry, and the store whose registry gave it.
const QString kPrefixKey = QStringLiteral("device_prefix");
const QString kPrefixStoreKey = QStringLiteral("device_prefix_store");

void logFailure(const char* what, const std::exception& error) {
  qCWarning(lcDevices).noquote() << "[DeviceService]" << what << error.what();
}
}  // namespace

DeviceService::DeviceService(DeviceInformation& information, KeyValueStore& store, AuthService& auth,
                             DeviceRegistryService& registry, QObject* parent)
    : QObject(parent), m_information(information), m_store(store), m_auth(auth), m_registry(registry) {
  connect(&m_auth, &AuthService::accessChanged, this, &DeviceService::followStore);
  // The store's device list is the signed-in account's to see: a session's end takes it off the device.
  connect(&m_auth, &AuthService::isLoggedInChanged, this, [this] {
    // Runs on a change in either direction, so it checks which one it was; a sign-in must not
    // clear the list.
    if (!m_auth.isLoggedIn()) DeviceListCache(m_store).clear();
  });
}

DeviceService* DeviceService::init() {
  m_deviceName = m_information.computerName();
  if (m_deviceName.isEmpty()) {
    qCWarning(lcDevices).noquote() << "[DeviceService]"
                                   << "Error getting device name: the system gives none";
    m_deviceName = kUnknownDeviceName;
  }
  m_deviceId = m_store.value(kDeviceIdKey).toString();
  // Made only when none is kept: with a new id, readOwnRow() would no longer find the row
  // registered under the old one.
  if (m_deviceId.isEmpty()) {
    m_deviceId = newRecordId();
    m_store.setValue(kDeviceIdKey, m_deviceId);
    m_store.sync();
  }
  // contains() keeps "no prefix" apart from a kept empty one.
  if (m_store.contains(kPrefixKey)) m_devicePrefix = m_store.value(kPrefixKey).toString();
  emit identityChanged();
  emit devicePrefixChanged();
  followStore();
  return this;
}

void DeviceService::setDevicePrefix(std::optional<QString> prefix) {
  if (prefix)
    m_store.setValue(kPrefixKey, *prefix);
  else
    m_store.remove(kPrefixKey);
  // Recorded even when the prefix is unchanged or none, so that the kept prefix is not taken for
  // another store's at the next registration.
  m_store.setValue(kPrefixStoreKey, m_auth.activeUserId());
  if (prefix == m_devicePrefix) return;
  m_devicePrefix = std::move(prefix);
  emit devicePrefixChanged();
}

std::optional<QString> DeviceService::registryStore() const {
  // A platform administrator works in no store.
  if (!m_auth.currentUserId() || m_auth.isAdmin()) return std::nullopt;
  return m_auth.activeUserId();
}

QCoro::Task<std::optional<UserDeviceModel>> DeviceService::readOwnRow(QString store) {
  QPointer<DeviceService> self(this);
  const QList<UserDeviceModel> rows = co_await m_registry.getUserDevices(store);
  // None also stands for a destroyed service, so a caller tests its own pointer before reading it
  // as "no row".
  if (!self) co_return std::nullopt;
  for (const UserDeviceModel& row : rows) {
    if (row.deviceId != m_deviceId) continue;
    setDevicePrefix(row.devicePrefix);
    co_return row;
  }
  co_return std::nullopt;
}

QCoro::Task<bool> DeviceService::checkAndRegisterDevice() {
  const std::optional<QString> store = registryStore();
  if (!store) {
    emit registrationFinished();
    co_return true;
  }
  // A prefix kept from another store's registry does not number this store's sales.
  if (m_store.value(kPrefixStoreKey).toString() != *store) setDevicePrefix(std::nullopt);
  QPointer<DeviceService> self(this);
  try {
    const std::optional<UserDeviceModel> own = co_await readOwnRow(*store);
    if (!self) co_return true;
    // Reached only after a successful read; a failed one throws past it, and the kept prefix
    // survives.
    if (!own) setDevicePrefix(std::nullopt);
    UserDeviceModel row{
        .id = own ? own->id : std::nullopt,
        .userId = *store,
        .deviceId = m_deviceId.isEmpty() ? QStringLiteral("unknown") : m_deviceId,
        .deviceName = m_deviceName,
        .lastLogin = DateTime::nowUtc(),
    };
    // readOwnRow() has just taken this from the row, so writing the row back preserves its prefix.
    row.devicePrefix = m_devicePrefix;
    co_await m_registry.registerDevice(row);
  } catch (const std::exception& error) {
    logFailure("Device background registration error:", error);
  }
  if (self) emit registrationFinished();
  co_return true;
}

QCoro::Task<void> DeviceService::onUserDevicesChanged() {
  const std::optional<QString> store = registryStore();
  if (!store) co_return;
  try {
    co_await readOwnRow(*store);
  } catch (const std::exception& error) {
    logFailure("Realtime device check error:", error);
  }
}

void DeviceService::followStore() {
  if (m_deviceId.isEmpty()) return;  // registers once it knows who it is
  const QString store = m_auth.activeUserId();
  if (store == m_signedInStore) return;
  // Signing out is remembered as an empty store, so store A, signed out, store A registers twice.
  m_signedInStore = store;
  if (!store.isEmpty()) detach(checkAndRegisterDevice(), lcDevices(), QStringLiteral("Registering the device"));
}
