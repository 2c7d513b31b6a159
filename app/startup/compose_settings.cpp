// The composition of the settings screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "platform/desktop_url_launcher.h"
#include "platform/file_chooser.h"
#include "platform/key_value_store.h"
#include "platform/printer_access.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/settings/backup/backup_settings_state.h"
#include "presentation/settings/devices/device_management_state.h"
#include "presentation/settings/display/display_preferences_state.h"
#include "presentation/settings/display/printer_list.h"
#include "presentation/settings/hub/settings_hub_state.h"
#include "presentation/settings/privacy/data_reset_state.h"
#include "presentation/settings/privacy/security_privacy_state.h"
#include "presentation/settings/staff/staff_management_controller.h"
#include "presentation/settings/staff/staff_management_state.h"
#include "presentation/settings/store/company_settings_state.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/backup/backup_service.h"
#include "services/biometric/biometric_service.h"
#include "services/devices/device_service.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/device_registry_service.h"
#include "services/remote/store_reset_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "services/settings/support_links.h"
#include "services/settings/theme_service.h"
#include "services/sync/sync_service.h"
#include "services/updates/app_update_service.h"

namespace {

// Gathers what StaffManagementController is built over. AuthService is dereferenced and so has to
// be registered first; the backend client, key-value store and navigator may be absent. The values
// are matched to the fields of StaffServices by position, so reordering that struct means
// reordering this list.
StaffServices staffServices() {
  return {*ServiceLocator::find<AuthService>(), ServiceLocator::findIfRegistered<BackendClient>(),
          ServiceLocator::findIfRegistered<KeyValueStore>(), ServiceLocator::findIfRegistered<Navigator>()};
}

}  // namespace

// The lookups happen once, while the state is made, so a backup service registered later does not
// reach a state that already exists.
BackupSettingsState::BackupSettingsState(QObject* parent)
    : BackupSettingsState(ServiceLocator::findIfRegistered<BackupService>(),
                          ServiceLocator::findIfRegistered<AuthService>(),
                          ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// The storage is asked of the backend client, so the client's presence is tested before it is
// used. Without a registered client the storage is null and the state is still made. The braced
// values follow the field order of the services struct.
CompanySettingsState::CompanySettingsState(QObject* parent)
    : CompanySettingsState(
          {ServiceLocator::findIfRegistered<AuthService>(),
           ServiceLocator::isRegistered<BackendClient>() ? ServiceLocator::find<BackendClient>()->storage() : nullptr,
           ServiceLocator::findIfRegistered<FileChooser>(), QString()},
          ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// Passes the local repository and the local database service as well as the remote reset and sync
// services, each of them optional, so the constructor this delegates to has to cope with an absent
// one.
DataResetState::DataResetState(QObject* parent)
    : DataResetState(
          ServiceLocator::findIfRegistered<AuthService>(), ServiceLocator::findIfRegistered<StoreResetService>(),
          ServiceLocator::findIfRegistered<LocalRepository>(), ServiceLocator::findIfRegistered<LocalDbService>(),
          ServiceLocator::findIfRegistered<SyncService>(), ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// The first six services travel together in one braced list, matched by position, while the
// navigator stays a separate argument after it. A new service belongs in the list at the place
// where the struct declares it.
DeviceManagementState::DeviceManagementState(QObject* parent)
    : DeviceManagementState(
          {ServiceLocator::findIfRegistered<AuthService>(), ServiceLocator::findIfRegistered<DeviceService>(),
           ServiceLocator::findIfRegistered<DeviceRegistryService>(), ServiceLocator::findIfRegistered<KeyValueStore>(),
           ServiceLocator::findIfRegistered<LocalDbService>(), ServiceLocator::findIfRegistered<ZelmoraApp>()},
          ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// Theme and device services are looked up separately from the settings service, so any of the
// three can be absent while the others are present.
DisplayPreferencesState::DisplayPreferencesState(QObject* parent)
    : DisplayPreferencesState(
          ServiceLocator::findIfRegistered<SettingsService>(), ServiceLocator::findIfRegistered<ThemeService>(),
          ServiceLocator::findIfRegistered<DeviceService>(), ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// Printer access is optional, so a list can be made where none is registered.
PrinterList::PrinterList(QObject* parent) : PrinterList(ServiceLocator::findIfRegistered<PrinterAccess>(), parent) {}

// The biometric service is optional, so this state can be made without one being registered.
SecurityPrivacyState::SecurityPrivacyState(QObject* parent)
    : SecurityPrivacyState(
          ServiceLocator::findIfRegistered<SettingsService>(), ServiceLocator::findIfRegistered<BiometricService>(),
          ServiceLocator::findIfRegistered<AuthService>(), ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// The link launcher does not come from the service locator: each settings hub gets a new one
// through a shared pointer, so registering a different launcher would have no effect here. The
// support links come after the parent in the delegated constructor, which sets the argument order.
SettingsHubState::SettingsHubState(QObject* parent)
    : SettingsHubState(
          ServiceLocator::findIfRegistered<AuthService>(), ServiceLocator::findIfRegistered<CurrencyService>(),
          ServiceLocator::findIfRegistered<AppUpdateService>(), std::make_shared<DesktopUrlLauncher>(),
          ServiceLocator::findIfRegistered<Navigator>(), parent, ServiceLocator::findIfRegistered<SupportLinks>()) {}

// Uses a staff controller that is already registered and creates none, so the controller has to be
// registered before this state is made for the state to receive it.
StaffManagementState::StaffManagementState(QObject* parent)
    : StaffManagementState(ServiceLocator::findIfRegistered<StaffManagementController>(),
                           ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// staffServices() is evaluated first, so the requirement for a registered AuthService applies
// before the delegated constructor runs.
StaffManagementController::StaffManagementController(QObject* parent)
    : StaffManagementController(staffServices(), parent) {}
