// The composition of the sales screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/sales/history/sales_history_view_state.h"
#include "presentation/sales/pos/checkout_state.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/pos/sales_view_state.h"
#include "presentation/sales/printing/sale_documents.h"
#include "presentation/sales/quotations/quotation_create_view_state.h"
#include "presentation/sales/quotations/quotation_documents.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "presentation/sales/quotations/quotations_view_state.h"
#include "presentation/widgets/periods/period_filter_bar_state.h"
#include "services/auth/auth_service.h"
#include "services/documents/pdf_service.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "startup/account_permissions.h"
#include "startup/screen_controllers.h"
#include "startup/selling_warehouse.h"

namespace {

// Gathers what QuotationsController is built over. The sales controller is used only if it is
// already registered at this point; nothing here creates one, so quotations made earlier are built
// with a null `sales`.
QuotationsServices quotationsServices() {
  return {.repository = *ServiceLocator::find<LocalRepository>(),
          .maySell = AccountPermissions::grants(QStringLiteral("sales")),
          .sales = ServiceLocator::isRegistered<SalesController>() ? ServiceLocator::find<SalesController>() : nullptr,
          .navigator = ServiceLocator::isRegistered<Navigator>() ? ServiceLocator::find<Navigator>() : nullptr};
}

// Gathers what SalesController is built over, with the main controller as `tabs` looked up at
// once. If the main controller is registered only after the sales controller is made, this set
// does not pick it up.
SalesServices salesServices() {
  return SalesServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .settings = ServiceLocator::findIfRegistered<SettingsService>(),
      .maySell = AccountPermissions::grants(QStringLiteral("sales")),
      .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
      .tabs = ServiceLocator::findIfRegistered<MainController>(),
  };
}

// Makes the printed documents that SalesController takes ownership of, or returns null when they
// cannot be built.
std::unique_ptr<SaleDocuments> printedSaleDocuments() {
  // Both services are dereferenced below, so either one missing ends here: with the PDF service
  // registered and the Bluetooth printer service not, the second test is true and the result is
  // null.
  if (!ServiceLocator::isRegistered<PdfService>() || !ServiceLocator::isRegistered<BluetoothPrinterService>())
    return nullptr;
  return std::make_unique<PrintedSaleDocuments>(*ServiceLocator::find<PdfService>(),
                                                *ServiceLocator::find<BluetoothPrinterService>());
}

}  // namespace

// Leaves out the `settings` and `repository` fields that QuotationsViewState fills in the same
// struct. Omitted fields take their default values, so the constructor reached from here must not
// count on either.
QuotationCreateViewState::QuotationCreateViewState(QObject* parent)
    : QuotationCreateViewState(
          QuotationScreenServices{
              .quotations = screenController<QuotationsController>(),
              .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
              .navigator = ServiceLocator::findIfRegistered<Navigator>(),
          },
          parent) {}

// Both quotation states delegate with the same QuotationScreenServices type, so a field added
// there reaches this screen only if it is also named in this list.
QuotationsViewState::QuotationsViewState(QObject* parent)
    : QuotationsViewState(
          QuotationScreenServices{
              .quotations = screenController<QuotationsController>(),
              .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
              .settings = ServiceLocator::findIfRegistered<SettingsService>(),
              .navigator = ServiceLocator::findIfRegistered<Navigator>(),
              .repository = ServiceLocator::findIfRegistered<LocalRepository>(),
          },
          parent) {}

// Takes the PDF service alone, so it is available to the history screen even where the Bluetooth
// printer service is missing and printedSaleDocuments() returns null.
SalesHistoryViewState::SalesHistoryViewState(QObject* parent)
    : SalesHistoryViewState(
          SalesHistoryServices{
              .sales = screenController<SalesController>(),
              .settings = ServiceLocator::findIfRegistered<SettingsService>(),
              .currency = ServiceLocator::findIfRegistered<CurrencyService>(),
              .navigator = ServiceLocator::findIfRegistered<Navigator>(),
              .repository = ServiceLocator::findIfRegistered<LocalRepository>(),
              .pdf = ServiceLocator::findIfRegistered<PdfService>(),
          },
          parent) {}

// The warehouse controller is looked up only when there is a sales controller; otherwise the state
// gets null for it, even if one is registered. The condition asks screenController again because
// C++ does not fix the order in which arguments are evaluated, so it cannot lean on the first
// argument.
SalesViewState::SalesViewState(QObject* parent)
    : SalesViewState(
          screenController<SalesController>(), ServiceLocator::findIfRegistered<AuthService>(),
          ServiceLocator::findIfRegistered<SettingsService>(), ServiceLocator::findIfRegistered<CurrencyService>(),
          ServiceLocator::findIfRegistered<Navigator>(),
          screenController<SalesController>() ? ServiceLocator::findIfRegistered<WarehouseController>() : nullptr,
          ServiceLocator::findIfRegistered<LinkOpener>(), parent) {}

// A delegating constructor cannot initialise members in its own list, so the printed documents are
// set in the body, after the delegated constructor has finished. If either printing service is
// missing, m_documents keeps what that constructor gave it.
QuotationsController::QuotationsController(QObject* parent) : QuotationsController(quotationsServices(), parent) {
  if (ServiceLocator::isRegistered<PdfService>() && ServiceLocator::isRegistered<BluetoothPrinterService>()) {
    // m_ownDocuments holds the ownership and m_documents only points at the same object, so the
    // two have to be changed together.
    m_ownDocuments = std::make_unique<PrintedQuotationDocuments>(*ServiceLocator::find<PdfService>(),
                                                                 *ServiceLocator::find<BluetoothPrinterService>());
    // Has to follow the assignment above; taken earlier, the pointer would not refer to the new
    // documents.
    m_documents = m_ownDocuments.get();
  }
}

// Hands over the documents and the selling warehouse as unique pointers, so the controller becomes
// their owner. The documents may be null, while the warehouse is made afresh for each controller
// built this way.
SalesController::SalesController(QObject* parent)
    : SalesController(salesServices(), printedSaleDocuments(), std::make_unique<SellingWarehouse>(), parent) {}
