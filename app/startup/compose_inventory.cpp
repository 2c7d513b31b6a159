// The composition of the inventory screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/utils/money.h"
#include "platform/file_chooser.h"
#include "platform/file_sharing.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "presentation/inventory/categories/category_management_state.h"
#include "presentation/inventory/movements/item_movements_controller.h"
#include "presentation/inventory/movements/item_movements_state.h"
#include "presentation/inventory/printing/stock_documents.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/products/inventory_view_state.h"
#include "presentation/inventory/transfers/stock_transfer_form.h"
#include "presentation/inventory/transfers/transfer_history.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/inventory/warehouses/warehouse_list_state.h"
#include "services/auth/auth_service.h"
#include "services/documents/pdf_service.h"
#include "services/remote/stock_transfer_service.h"
#include "services/remote/warehouse_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "startup/account_permissions.h"
#include "startup/screen_controllers.h"

namespace {

// The repository must be registered before a CategoryController is built from a parent alone, as
// it is dereferenced here. The permission check asks at each call, so a permission changed after
// construction is noticed.
CategoryServices categoryServices() {
  return CategoryServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .may = AccountPermissions::check(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
  };
}

// The category controller is taken from the optional lookup, not from screenController as the view
// states do, so the inventory can be composed where none is registered.
InventoryServices inventoryServices() {
  return InventoryServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .categories = ServiceLocator::findIfRegistered<CategoryController>(),
      .preferences = ServiceLocator::findIfRegistered<KeyValueStore>(),
      .may = AccountPermissions::check(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
      .sharing = ServiceLocator::findIfRegistered<FileSharing>(),
      .files = ServiceLocator::findIfRegistered<FileChooser>(),
  };
}

// Carries no document maker: the ItemMovementsController constructor attaches that itself after
// these services are in place.
ItemMovementsServices itemMovementsServices() {
  return ItemMovementsServices{.repository = *ServiceLocator::find<LocalRepository>(),
                               .navigator = ServiceLocator::findIfRegistered<Navigator>()};
}

// Only the repository is mandatory. The warehouse and transfer services are passed as pointers
// that may be absent, so they need a check before use.
WarehouseServices warehouseServices() {
  return WarehouseServices{
      .repository = *ServiceLocator::find<LocalRepository>(),
      .warehouses = ServiceLocator::findIfRegistered<WarehouseService>(),
      .transfers = ServiceLocator::findIfRegistered<StockTransferService>(),
      .may = AccountPermissions::check(),
      .navigator = ServiceLocator::findIfRegistered<Navigator>(),
  };
}

// The ledger is registered so that its screen can remove it (a put registration would be permanent); one already
// registered stays and is the one shown.
MovementLedgers movementLedgers() {
  // Without a repository, open and close are left out, because building a ledger would dereference
  // the missing repository in itemMovementsServices. The receiver has to allow for a bundle that
  // holds only a navigator.
  if (!ServiceLocator::isRegistered<LocalRepository>())
    return {.navigator = ServiceLocator::findIfRegistered<Navigator>()};
  return {.open =
              [](const ProductModel& product) {
                // The product is captured by copy, so the factory does not rely on the caller's
                // reference still being valid when it runs.
                ServiceLocator::lazyPut<ItemMovementsController>(
                    [product] { return new ItemMovementsController(product); });
                return ServiceLocator::find<ItemMovementsController>();
              },
          .close =
              [](ItemMovementsController* ledger) {
                // Closing acts only on the instance that is still registered. If ledger A was
                // replaced by ledger B, a late close of A finds B registered and leaves it alone.
                if (ServiceLocator::findIfRegistered<ItemMovementsController>() == ledger)
                  ServiceLocator::remove<ItemMovementsController>();
              },
          .navigator = ServiceLocator::findIfRegistered<Navigator>()};
}

}  // namespace

CategoryManagementState::CategoryManagementState(QObject* parent)
    : CategoryManagementState(screenController<CategoryController>(), ServiceLocator::findIfRegistered<AuthService>(),
                              ServiceLocator::findIfRegistered<Navigator>(), parent) {}

InventoryViewState::InventoryViewState(QObject* parent)
    : InventoryViewState(screenController<InventoryController>(), ServiceLocator::findIfRegistered<AuthService>(),
                         ServiceLocator::findIfRegistered<SettingsService>(),
                         ServiceLocator::findIfRegistered<CurrencyService>(),
                         ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// Takes both controllers through screenController, the same way as WarehouseListState, so the form
// and the list get them from the same source.
StockTransferForm::StockTransferForm(QObject* parent)
    : StockTransferForm(screenController<WarehouseController>(), screenController<InventoryController>(),
                        ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// The parent-only WarehouseController constructor starts loading the history without waiting, so
// this object can exist before the transfers have arrived.
TransferHistory::TransferHistory(QObject* parent) : TransferHistory(screenController<WarehouseController>(), parent) {}

WarehouseListState::WarehouseListState(QObject* parent)
    : WarehouseListState(screenController<WarehouseController>(), screenController<InventoryController>(),
                         ServiceLocator::findIfRegistered<AuthService>(),
                         ServiceLocator::findIfRegistered<CurrencyService>(),
                         ServiceLocator::findIfRegistered<Navigator>(), parent) {}

// The delegated constructor has completed when this body runs, so fetchCategories starts on
// initialised services. It is detached: the constructor returns without waiting for the
// categories.
CategoryController::CategoryController(QObject* parent) : CategoryController(categoryServices(), parent) {
  detach(fetchCategories(), lcUi(), QStringLiteral("CategoryController fetchCategories"));
}

// m_ownDocuments owns the document maker and m_documents only borrows it, so the two must change
// together; resetting the owner alone would leave the other dangling. With no PdfService
// registered, m_documents keeps what the delegated constructor gave it.
InventoryController::InventoryController(QObject* parent) : InventoryController(inventoryServices(), parent) {
  if (ServiceLocator::isRegistered<PdfService>()) {
    m_ownDocuments = std::make_unique<PreviewedStockDocuments>(*ServiceLocator::find<PdfService>());
    m_documents = m_ownDocuments.get();
  }
  // A QCoro task runs at once up to its first suspension, so the fetch is started last, when the
  // documents are already attached.
  detach(fetchProducts(), lcUi(), QStringLiteral("InventoryController fetchProducts"));
}

// The product is moved into the delegated constructor, so the parameter must not be read in this
// body. The documents are attached as in InventoryController, but no load is started here.
ItemMovementsController::ItemMovementsController(ProductModel product, QObject* parent)
    : ItemMovementsController(std::move(product), itemMovementsServices(), parent) {
  if (ServiceLocator::isRegistered<PdfService>()) {
    m_ownDocuments = std::make_unique<PreviewedStockDocuments>(*ServiceLocator::find<PdfService>());
    m_documents = m_ownDocuments.get();
  }
}

// Attaches the documents before either load begins, with the same pairing of owner and borrowed
// pointer as InventoryController.
WarehouseController::WarehouseController(QObject* parent) : WarehouseController(warehouseServices(), parent) {
  if (ServiceLocator::isRegistered<PdfService>()) {
    m_ownDocuments = std::make_unique<PreviewedStockDocuments>(*ServiceLocator::find<PdfService>());
    m_documents = m_ownDocuments.get();
  }
  detach(loadWarehouses(), lcUi(), QStringLiteral("WarehouseController loadWarehouses"));
  // Neither load awaits the other, so the warehouses and the history can arrive in either order,
  // and code that needs both cannot count on one being there first.
  detach(loadTransfersHistory(), lcUi(), QStringLiteral("WarehouseController loadTransfersHistory"));
}

// Whether ledgers can be opened is decided once, here: a repository registered later does not give
// this instance its open and close.
ItemMovementsState::ItemMovementsState(QObject* parent) : ItemMovementsState(movementLedgers(), parent) {}
