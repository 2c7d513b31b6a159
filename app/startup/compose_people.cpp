// The composition of the people screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/clock.h"
#include "core/service_locator.h"
#include "core/utils/money.h"
#include "platform/key_value_store.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/customer_account_state.h"
#include "presentation/people/accounts/customer_accounts.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "presentation/people/accounts/customer_documents.h"
#include "presentation/people/accounts/ledger_entry_form.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/people/lists/people_documents.h"
#include "presentation/people/lists/people_list_state.h"
#include "presentation/people/lists/person_card_state.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/printing/sale_documents.h"
#include "services/auth/auth_service.h"
#include "services/documents/pdf_service.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "startup/account_permissions.h"
#include "startup/screen_controllers.h"

namespace {

// Builds the controller behind one customer's account, looking its services up at the moment of
// the call. The repository lookup is dereferenced, so LocalRepository has to be registered before
// an account is opened, while the services fetched with findIfRegistered may be absent. `invoices`
// is only borrowed from CustomerAccounts, which owns the object, and may be null.
CustomerDetailsController* customerAccount(PersonModel customer, SaleDocuments* invoices) {
  CustomerServices services{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .settings = ServiceLocator::findIfRegistered<SettingsService>(),
      .may = AccountPermissions::check(),
      .invoices = invoices,
      .documents = ServiceLocator::findIfRegistered<PrintedCustomerDocuments>(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
  };
  // No parent is passed here, so whoever calls the factory has to see to the controller's
  // lifetime.
  return new CustomerDetailsController(std::move(services), std::move(customer));
}

// Runs as an argument of PeopleController's delegating constructor, so the lookups reflect what is
// registered when that controller is made. The named fields have to stay in the order
// PeopleServices declares them, or the code does not compile.
PeopleServices peopleServices() {
  return PeopleServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .preferences = ServiceLocator::findIfRegistered<KeyValueStore>(),
      .may = AccountPermissions::check(),
      .documents = ServiceLocator::findIfRegistered<PrintedPeopleDocuments>(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
  };
}

}  // namespace

// Reads the clock once, during construction, so m_openedAt starts as the time the form was made
// and not the time it is submitted.
LedgerEntryForm::LedgerEntryForm(QObject* parent)
    : DialogSubmission(parent),
      m_navigator(ServiceLocator::findIfRegistered<Navigator>()),
      m_openedAt(DateTime::fromQDateTime(Clock::now())) {}

// Takes its controller through screenController, as PersonCardState does, and the rest as optional
// services that were registered by the time the state is made.
PeopleListState::PeopleListState(QObject* parent)
    : PeopleListState(screenController<PeopleController>(), ServiceLocator::findIfRegistered<AuthService>(),
                      ServiceLocator::findIfRegistered<SettingsService>(),
                      ServiceLocator::findIfRegistered<CurrencyService>(),
                      ServiceLocator::findIfRegistered<Navigator>(), parent) {}

PersonCardState::PersonCardState(QObject* parent)
    : PersonCardState(screenController<PeopleController>(), ServiceLocator::findIfRegistered<CurrencyService>(),
                      ServiceLocator::findIfRegistered<SettingsService>(),
                      ServiceLocator::findIfRegistered<LinkOpener>(), ServiceLocator::findIfRegistered<Navigator>(),
                      parent) {}

PeopleController::PeopleController(QObject* parent) : PeopleController(peopleServices(), parent) {}

// Prepares the factory that opens customer accounts; no account controller is made until the
// factory is called. The printed invoices are made once here and shared by the controllers it
// builds.
CustomerAccounts::CustomerAccounts(QObject* parent) : QObject(parent) {
  // Both services are dereferenced below, so one alone is not enough: with PdfService registered
  // and BluetoothPrinterService missing, m_invoices is left unset and the factory passes on a null
  // pointer.
  if (ServiceLocator::isRegistered<PdfService>() && ServiceLocator::isRegistered<BluetoothPrinterService>())
    m_invoices = std::make_unique<PrintedSaleDocuments>(*ServiceLocator::find<PdfService>(),
                                                        *ServiceLocator::find<BluetoothPrinterService>());
  // The lambda copies the raw pointer, not the ownership, so m_invoices has to be filled before
  // this line. Replacing m_invoices later would leave the factory holding the old, deleted object.
  m_factory = [invoices = m_invoices.get()](PersonModel customer) {
    return customerAccount(std::move(customer), invoices);
  };
}

// The point of sale and the tabs are passed as lambdas, so each call looks the controller up
// afresh and finds one registered after this state was made. The other services are fixed at
// construction.
CustomerAccountState::CustomerAccountState(QObject* parent)
    : CustomerAccountState(CustomerAccountServices{
                               .accounts = ServiceLocator::findIfRegistered<CustomerAccounts>(),
                               .navigator = ServiceLocator::findIfRegistered<Navigator>(),
                               .settings = ServiceLocator::findIfRegistered<SettingsService>(),
                               .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
                               .auth = ServiceLocator::findIfRegistered<AuthService>(),
                               .pointOfSale = [] { return ServiceLocator::findIfRegistered<SalesController>(); },
                               .tabs = [] { return ServiceLocator::findIfRegistered<MainController>(); },
                           },
                           parent) {}
