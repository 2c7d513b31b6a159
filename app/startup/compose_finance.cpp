// The composition of the finance screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "core/utils/money.h"
#include "platform/key_value_store.h"
#include "presentation/finance/expenses_view_state.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/finance/finance_documents.h"
#include "presentation/finance/vault_view_state.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "startup/account_permissions.h"
#include "startup/screen_controllers.h"

namespace {

// Collects what a FinanceController built from a parent alone works with. The repository is
// dereferenced and must be registered by then, while the pointer members may be absent. The
// permission check is no snapshot: it asks at each call, but the account service it asks is the
// one registered now.
FinanceServices financeServices() {
  return FinanceServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .settings = ServiceLocator::findIfRegistered<SettingsService>(),
      .preferences = ServiceLocator::findIfRegistered<KeyValueStore>(),
      .may = AccountPermissions::check(),
      .documents = ServiceLocator::findIfRegistered<PrintedFinanceDocuments>(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
  };
}

}  // namespace

// Asks screenController for the same controller types as VaultViewState and
// CategoryManagementState do, so a change to either controller's behaviour concerns those screens
// as well.
ExpensesViewState::ExpensesViewState(QObject* parent)
    : ExpensesViewState(
          screenController<FinanceController>(), screenController<CategoryController>(),
          ServiceLocator::findIfRegistered<SettingsService>(), ServiceLocator::findIfRegistered<CurrencyService>(),
          ServiceLocator::findIfRegistered<AuthService>(), ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// When this request is what builds the FinanceController, the need for a registered repository in
// financeServices applies here too.
VaultViewState::VaultViewState(QObject* parent)
    : VaultViewState(screenController<FinanceController>(), ServiceLocator::findIfRegistered<SettingsService>(),
                     ServiceLocator::findIfRegistered<CurrencyService>(),
                     ServiceLocator::findIfRegistered<AuthService>(), ServiceLocator::findIfRegistered<Navigator>(),
                     parent) {}

// The lookups are finished before the delegated constructor runs, and nothing follows it: unlike
// the category and inventory controllers below their services, no load is started in this body.
FinanceController::FinanceController(QObject* parent) : FinanceController(financeServices(), parent) {}
