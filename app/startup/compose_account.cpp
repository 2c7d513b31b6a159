// The composition of the account screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "platform/key_value_store.h"
#include "presentation/account/login_view_state.h"
#include "presentation/account/onboarding_view_state.h"
#include "presentation/account/reset_password_view_state.h"
#include "presentation/account/setup_store_view_state.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"
#include "services/auth/auth_service.h"
#include "services/biometric/biometric_service.h"
#include "services/localdb/local_db_service.h"
#include "services/network/network_service.h"
#include "services/remote/warehouse_service.h"
#include "services/settings/settings_service.h"

// Delegates to the constructor that takes the services as arguments. Each is looked up when the
// view state is built, so one registered later does not reach this instance.
LoginViewState::LoginViewState(QObject* parent)
    : LoginViewState(
          ServiceLocator::findIfRegistered<AuthService>(), ServiceLocator::findIfRegistered<BiometricService>(),
          ServiceLocator::findIfRegistered<NetworkService>(), ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// startServices builds the settings service, but its init is awaited only in the first start-up
// step, so finding it here does not mean that init has finished.
OnboardingViewState::OnboardingViewState(QObject* parent)
    : OnboardingViewState(ServiceLocator::findIfRegistered<SettingsService>(),
                          ServiceLocator::findIfRegistered<KeyValueStore>(), parent) {}

// The root object is registered near the end of startServices, or by ZelmoraApp::create on first
// use, so this lookup depends on one of them having run.
ResetPasswordViewState::ResetPasswordViewState(QObject* parent)
    : ResetPasswordViewState(ServiceLocator::findIfRegistered<AuthService>(),
                             ServiceLocator::findIfRegistered<ZelmoraApp>(),
                             ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// startServices builds the warehouse and local store services before it registers the root object,
// so after a normal start both are already there.
SetupStoreViewState::SetupStoreViewState(QObject* parent)
    : SetupStoreViewState(
          ServiceLocator::findIfRegistered<AuthService>(), ServiceLocator::findIfRegistered<WarehouseService>(),
          ServiceLocator::findIfRegistered<LocalDbService>(), ServiceLocator::findIfRegistered<Navigator>(), parent) {}
