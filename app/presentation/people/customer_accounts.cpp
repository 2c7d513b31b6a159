/*
 * Keeps the open customer accounts and builds their controllers. The registry does the sharing and
 * counting, while a factory, passed in or assembled here from the service locator, makes a
 * controller when the registry asks for one. The invoice printer belongs to this object and is
 * lent to the controllers as a plain pointer.
 */
#include "presentation/people/customer_accounts.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "presentation/frame/account_permissions.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/customer_details_controller.h"
#include "presentation/people/customer_documents.h"
#include "presentation/sales/sale_documents.h"
#include "services/auth/auth_service.h"
#include "services/documents/pdf_service.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"

namespace {

CustomerDetailsController* controllerFromLocator(PersonModel customer, SaleDocuments* invoices) {
  QPointer<AuthService> auth = ServiceLocator::findIfRegistered<AuthService>();
  // The repository is dereferenced at once, so it must be registered before an account opens; the
  // services looked up with findIfRegistered may be null.
  CustomerServices services{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .settings = ServiceLocator::findIfRegistered<SettingsService>(),
      .may = AccountPermissions::check(),
      .writer =
          [auth] {
            // Asked when a ledger row is written, so the row names whoever is signed in then. With
            // no auth service it gives no id and an empty name, which the controller replaces with
            // its default.
            return auth ? std::pair(auth->currentUserId(), auth->currentUserName())
                        : std::pair<std::optional<QString>, QString>();
          },
      .invoices = invoices,
      .documents = ServiceLocator::findIfRegistered<PrintedCustomerDocuments>(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
  };
  return new CustomerDetailsController(std::move(services), std::move(customer));
}

}  // namespace

CustomerAccounts::CustomerAccounts(Factory factory, QObject* parent) : QObject(parent), m_factory(std::move(factory)) {}

CustomerAccounts::CustomerAccounts(QObject* parent) : QObject(parent) {
  // Both printing services are needed; with either missing m_invoices stays null and the
  // controllers refuse to print an invoice.
  if (ServiceLocator::isRegistered<PdfService>() && ServiceLocator::isRegistered<BluetoothPrinterService>())
    m_invoices = std::make_unique<PrintedSaleDocuments>(*ServiceLocator::find<PdfService>(),
                                                        *ServiceLocator::find<BluetoothPrinterService>());
  m_factory = [invoices = m_invoices.get()](PersonModel customer) {
    return controllerFromLocator(std::move(customer), invoices);
  };
}

CustomerAccounts::~CustomerAccounts() = default;

CustomerDetailsController* CustomerAccounts::open(const PersonModel& customer) {
  return m_accounts.open(customer, [this, &customer] { return m_factory(customer); });
}

void CustomerAccounts::close(const QString& key) {
  m_accounts.close(key);
}

CustomerDetailsController* CustomerAccounts::find(const QString& key) const {
  return m_accounts.find(key);
}

int CustomerAccounts::openCount(const QString& key) const {
  return m_accounts.openCount(key);
}
