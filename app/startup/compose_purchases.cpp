// The composition of the purchases screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/people/accounts/person_edit_form.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/purchases/accounts/supplier_account_state.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/cart/purchase_sheet_state.h"
#include "presentation/purchases/printing/purchase_documents.h"
#include "presentation/purchases/printing/purchase_options.h"
#include "presentation/purchases/register/purchase_details_state.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "presentation/purchases/register/purchases_view_state.h"
#include "services/auth/auth_service.h"
#include "services/documents/pdf_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "startup/account_permissions.h"
#include "startup/screen_controllers.h"

namespace {

// Builds the controller behind one supplier's account, and is itself the factory that
// SupplierAccounts is given. Buying and managing the vault are asked for under separate permission
// names, so the two answers can differ for one account. PurchasesController and CategoryController
// are looked up when the account is opened; if either is registered only afterwards, this
// controller was still built without it.
SupplierDetailsController* supplierAccount(PersonModel supplier, std::optional<QString> editId) {
  SupplierServices services{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .settings = ServiceLocator::findIfRegistered<SettingsService>(),
      .mayBuy = AccountPermissions::grants(QStringLiteral("purchases")),
      .mayManageVault = AccountPermissions::grants(QStringLiteral("vault")),
      .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
      .documents = ServiceLocator::findIfRegistered<PrintedPurchaseDocuments>(),
      .purchases = ServiceLocator::findIfRegistered<PurchasesController>(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
      .categories = ServiceLocator::findIfRegistered<CategoryController>(),
  };
  // `editId` is passed on as it came, including when it holds no value. No parent is given, so the
  // caller of the factory has to see to the controller's lifetime.
  return new SupplierDetailsController(std::move(services), std::move(supplier), std::move(editId));
}

// Gathers what PurchasesController is built over. LocalRepository is the one service dereferenced
// here, so it has to be registered before the controller is made.
PurchasesServices purchasesServices() {
  return PurchasesServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .settings = ServiceLocator::findIfRegistered<SettingsService>(),
      .mayBuy = AccountPermissions::grants(QStringLiteral("purchases")),
      .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
      .documents = ServiceLocator::findIfRegistered<PrintedPurchaseDocuments>(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
  };
}

}  // namespace

// The supplier accounts come after the parent in the constructor this delegates to, so the
// argument order differs from that of the other states here.
PurchaseSheetState::PurchaseSheetState(QObject* parent)
    : PurchaseSheetState(ServiceLocator::findIfRegistered<CurrencyService>(),
                         ServiceLocator::findIfRegistered<Navigator>(), parent,
                         ServiceLocator::findIfRegistered<SupplierAccounts>()) {}

// PeopleController is reached through a lambda that searches on each call, so the purchases screen
// can be made before that controller is registered and still find it later.
PurchasesViewState::PurchasesViewState(QObject* parent)
    : PurchasesViewState(
          screenController<PurchasesController>(), ServiceLocator::findIfRegistered<SettingsService>(),
          ServiceLocator::findIfRegistered<CurrencyService>(), ServiceLocator::findIfRegistered<Navigator>(),
          ServiceLocator::findIfRegistered<PdfService>(),
          [] { return ServiceLocator::findIfRegistered<PeopleController>(); }, parent) {}

// SupplierAccounts is requested through screenController here, whereas PurchaseSheetState and
// PurchaseOptions only take one that is already registered. The purchases controller is looked up
// on each call of its lambda, unlike in supplierAccount, which fixes it when the account is
// opened.
SupplierAccountState::SupplierAccountState(QObject* parent)
    : SupplierAccountState(
          SupplierAccountServices{
              .accounts = screenController<SupplierAccounts>(),
              .auth = ServiceLocator::findIfRegistered<AuthService>(),
              .settings = ServiceLocator::findIfRegistered<SettingsService>(),
              .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
              .navigator = ServiceLocator::findIfRegistered<Navigator>(),
              .purchases = [] { return ServiceLocator::findIfRegistered<PurchasesController>(); },
          },
          parent) {}

// purchasesServices() finishes before the delegated constructor starts, so that constructor
// receives a complete set of services.
PurchasesController::PurchasesController(QObject* parent) : PurchasesController(purchasesServices(), parent) {}

PurchaseOptions::PurchaseOptions(QObject* parent)
    : PurchaseOptions(ServiceLocator::findIfRegistered<SupplierAccounts>(), parent) {}

// Passes the function itself, not its result: supplierAccount and its lookups run only when the
// factory is called. It needs no captured state, unlike the customer factory, which carries a
// pointer to shared invoices.
SupplierAccounts::SupplierAccounts(QObject* parent) : SupplierAccounts(supplierAccount, parent) {}
