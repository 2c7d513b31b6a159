/*
 * Shows the devices in two steps, cached rows first and then the registry's list, and unlinks them
 * by row. load() runs from the constructor, from reload() and after a successful removal;
 * m_devices and m_rows are replaced together so that a row number fits both. removeDevice() splits
 * into two paths: another device is removed and the list loaded again, while this device leads to
 * a restart or a logout. Coroutines here can outlive the screen, so they work on copies and
 * guarded pointers after an await.
 */
#include "presentation/settings/devices/device_management_state.h"

#include <algorithm>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/shell/logout_confirmation.h"
#include "services/auth/auth_service.h"
#include "services/devices/device_list_cache.h"
#include "services/devices/device_service.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/device_registry_service.h"

namespace {
void logFailure(const char* what, const std::exception& error) {
  qCWarning(lcDevices).noquote() << "[DeviceManagementView]" << what << error.what();
}
}  // namespace

// The role names given to m_rows are the keys show() fills in. The load starts at once and runs up
// to its first real wait inside the constructor, so cached rows can be in place before the screen
// binds.
DeviceManagementState::DeviceManagementState(Services services, Navigator* navigator, QObject* parent)
    : ViewState(navigator, parent),
      m_services(services),
      m_rows({"deviceId", "name", "icon", "isCurrent", "lastActivity", "shortId"}) {
  detach(load(), lcDevices(), QStringLiteral("[DeviceManagementView] Loading the devices"));
}

// The first matching group wins, and words match anywhere in the name: "Windows Laptop" is a
// desktop because "windows" is tested before "laptop", and "MacBook" is a laptop through "mac".
QString DeviceManagementState::iconFor(const QString& deviceName) {
  const QString name = deviceName.toLower();
  const auto any = [&name](std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&name](const char* word) { return name.contains(word); });
  };
  if (any({"windows", "pc", "desktop"})) return QStringLiteral("desktop");
  if (any({"mac", "laptop"})) return QStringLiteral("laptop");
  if (any({"tablet", "ipad"})) return QStringLiteral("tablet");
  return QStringLiteral("phone");
}

QString DeviceManagementState::shortId(const QString& deviceId) {
  return QStringLiteral("المعرّف: ") + deviceId.right(8);
}

// removeDevice() asks this again before it acts, since the property is declared CONSTANT and the
// screen may hold an earlier answer.
bool DeviceManagementState::canUnlinkOthers() const {
  return m_services.auth && (m_services.auth->isOwner() || m_services.auth->isAdmin());
}

QString DeviceManagementState::accountId() const {
  return m_services.auth ? m_services.auth->currentUserId().value_or(QString()) : QString();
}

// Hides the base class's show() for snackbars, which is why messages in this class are sent
// through ViewState::show(). The icon is chosen from the raw name, before the "unknown device"
// text replaces an empty one. When this device's id is not known, no row is marked current.
void DeviceManagementState::show(const QList<UserDeviceModel>& devices) {
  m_devices = devices;
  const QString current = m_services.device ? m_services.device->deviceId() : QString();
  QList<QVariantMap> rows;
  for (const UserDeviceModel& device : devices) {
    const QString name = device.deviceName.value_or(QString());
    rows << QVariantMap{
        {QStringLiteral("deviceId"), device.deviceId},
        {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("جهاز غير معروف") : name},
        {QStringLiteral("icon"), iconFor(name)},
        {QStringLiteral("isCurrent"), !current.isEmpty() && device.deviceId == current},
        {QStringLiteral("lastActivity"),
         QStringLiteral("آخر نشاط: ") +
             // isolated left to right, so the date and its day period keep their order in the Arabic line
             (device.lastLogin
                  ? QChar(0x2066) + SmartFormatter::screenDateTime(device.lastLogin->toLocal(), false) + QChar(0x2069)
                  : QStringLiteral("غير معروف"))},
        {QStringLiteral("shortId"), shortId(device.deviceId)},
    };
  }
  m_rows.setRows(rows);
}

void DeviceManagementState::reload() {
  detach(load(), lcDevices(), QStringLiteral("[DeviceManagementView] Loading the devices"));
}

// The account id keys the cache, while the store's id selects the devices in the registry; the two
// are read separately and must not be swapped.
QCoro::Task<void> DeviceManagementState::load() {
  const AliveGuard self = alive();
  const QString account = accountId();
  // The cache fills an empty screen only; on a reload the rows already shown are at least as
  // useful and stay until the fetch ends.
  if (m_devices.isEmpty() && m_services.preferences) {
    const QList<UserDeviceModel> cached = DeviceListCache(*m_services.preferences).read(account);
    if (!cached.isEmpty()) show(cached);
  }
  // With rows on screen the fetch runs quietly. This also ends the loading state removeDevice()
  // leaves on, if rows remain.
  setLoading(m_devices.isEmpty());
  const QString store = m_services.auth ? m_services.auth->activeUserId() : QString();
  if (!store.isEmpty() && m_services.registry) {
    // Copied out of the member because `this` may be gone when the fetch returns, and the cache is
    // written even then.
    QPointer<KeyValueStore> preferences = m_services.preferences;
    try {
      QCoro::Task<QList<UserDeviceModel>> fetching = m_services.registry->getUserDevices(store);
      const QList<UserDeviceModel> fetched = co_await std::move(fetching);
      // A list that arrives after the screen closed is still kept for the next visit.
      if (preferences) DeviceListCache(*preferences).write(account, fetched);
      if (self) show(fetched);
    } catch (const std::exception& error) {
      logFailure("خطأ أثناء تحميل الأجهزة:", error);
      // With rows on screen a failed fetch is only logged; the warning is for a user who would
      // otherwise face an empty list.
      if (self && m_devices.isEmpty()) {
        SnackbarRequest request{QStringLiteral("تنبيه"),
                                QStringLiteral("تعذر تحميل الأجهزة من الخادم، يرجى التحقق من اتصال الإنترنت"),
                                SnackbarRequest::Tone::Warning};
        ViewState::show(request);
      }
    }
  }
  if (self) setLoading(false);
}

void DeviceManagementState::unlink(int row) {
  // The list may have been replaced by a shorter one since the row was drawn. The device is then
  // passed by value, so a later reload cannot change which one is removed.
  if (row < 0 || row >= m_devices.size()) return;
  detach(removeDevice(m_devices.at(row)), lcDevices(), QStringLiteral("[DeviceManagementView] Unlinking a device"));
}

QCoro::Task<void> DeviceManagementState::removeDevice(UserDeviceModel device) {
  if (!m_navigator || !m_services.registry) co_return;
  // Tested before the permission, so a user who is neither owner nor administrator can still
  // unlink the device in hand.
  if (m_services.device && device.deviceId == m_services.device->deviceId()) {
    co_await unlinkThisDevice(device);
    co_return;
  }
  if (!canUnlinkOthers()) {
    showError(QStringLiteral("غير مسموح"), QStringLiteral("إلغاء ربط أجهزة المتجر متاح لمالك المتجر فقط"), true);
    co_return;
  }
  const AliveGuard self = alive();
  const QString name = device.deviceName.value_or(QString());
  QCoro::Task<QVariant> asking = m_navigator->openDialog(
      kUnlinkDialog, {{QStringLiteral("current"), false},
                      {QStringLiteral("deviceName"), name.isEmpty() ? QStringLiteral("الجهاز") : name}});
  const QVariant answer = co_await std::move(asking);
  if (!self || !answer.toBool()) co_return;
  setLoading(true);
  try {
    co_await m_services.registry->unregisterDevice(device.deviceId);
  } catch (const std::exception& error) {
    logFailure("خطأ أثناء إزالة الجهاز:", error);
    if (!self) co_return;
    showError(QStringLiteral("خطأ"), QStringLiteral("حدث خطأ أثناء إزالة الجهاز"), true);
    // The failure path has to end the loading state itself; after a success load() does it.
    setLoading(false);
    co_return;
  }
  if (!self) co_return;
  ViewState::show(
      {QStringLiteral("تم بنجاح"), QStringLiteral("تم إزالة الجهاز بنجاح من حسابك"), SnackbarRequest::Tone::Success});
  co_await load();
}

// Everything needed later is copied before the first await, and no member is read after it, since
// the screen can close while the question is open or the removal runs. Declining leaves the device
// registered and the session untouched.
QCoro::Task<void> DeviceManagementState::unlinkThisDevice(UserDeviceModel device) {
  QPointer<DeviceRegistryService> registry = m_services.registry;
  QPointer<AuthService> auth = m_services.auth;
  QPointer<ZelmoraApp> app = m_services.app;
  const LogoutConfirmation::Question plain{kUnlinkDialog, {{QStringLiteral("current"), true}}};
  QCoro::Task<bool> asking = LogoutConfirmation::confirm(m_services.localDb, m_navigator, nullptr, plain);
  if (!co_await std::move(asking)) co_return;
  // The row goes while the session can still delete it; without a connection the sign-out goes on all the same.
  try {
    if (registry) co_await registry->unregisterDevice(device.deviceId);
  } catch (const std::exception& error) {
    logFailure("خطأ أثناء إزالة الجهاز:", error);
  }
  // The restart takes precedence, and the logout is used when there is no app object; one of them
  // runs, not both.
  if (app)
    co_await app->restart();
  else if (auth)
    co_await auth->logout();
}
