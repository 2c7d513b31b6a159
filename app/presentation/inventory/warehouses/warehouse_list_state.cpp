/*
 * Copies the warehouse controller's list into card rows and turns taps on those cards into sheets,
 * screens and a confirmed delete. The controller's change signal runs show(), which rebuilds the
 * rows in the controller's order, so a card's row number also finds its warehouse in the
 * controller's list. Adding, editing, deleting and transferring first ask canWrite(), while the
 * products sheet and the history open without it. Services are held as QPointers and tested before
 * use, since they can be destroyed while the screen is up.
 */
#include "presentation/inventory/warehouses/warehouse_list_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/products/inventory_messages.h"
#include "presentation/inventory/products/inventory_view_state.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/inventory/warehouses/warehouse_form.h"
#include "presentation/inventory/warehouses/warehouse_products_state.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/rules/warehouse_stock_rule.h"
#include "services/settings/currency_service.h"

WarehouseListState::WarehouseListState(WarehouseController* warehouses, InventoryController* inventory,
                                       AuthService* auth, CurrencyService* currency, Navigator* navigator,
                                       QObject* parent)
    : QObject(parent),
      m_controller(warehouses),
      m_inventory(inventory),
      m_auth(auth),
      m_currency(currency),
      m_navigator(navigator),
      m_rows({"id", "name", "code", "address", "isDefault"}) {
  if (m_controller) {
    connect(m_controller, &WarehouseController::warehousesChanged, this, &WarehouseListState::show);
    connect(m_controller, &WarehouseController::busyChanged, this, &WarehouseListState::loadingChanged);
  }
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &WarehouseListState::canWriteChanged);
  // The controller may have loaded its list before this object connected, so the first rows are
  // taken here instead of waiting for a signal.
  show();
}

// Keeps one row per warehouse, in the same order and with none left out. Filtering or sorting here
// would make openEdit(), confirmDelete() and openProducts() act on the wrong warehouse, because
// they use the row number as an index into the controller's list.
void WarehouseListState::show() {
  QList<QVariantMap> rows;
  if (m_controller)
    for (const WarehouseModel& warehouse : m_controller->warehouses())
      rows.append({{"id", warehouse.id.value_or(QString())},
                   {"name", warehouse.name},
                   {"code", warehouse.code.value_or(QString()).trimmed()},
                   {"address", warehouse.address.value_or(QString()).trimmed()},
                   {"isDefault", warehouse.isDefault}});
  // The rows are replaced before the signal goes out, because countText() is read again on that
  // signal and counts these rows.
  m_rows.setRows(rows);
  emit warehousesChanged();
}

QString WarehouseListState::countText() const {
  return QString::number(m_rows.rowCount()) + QStringLiteral(" مخزن نشط");
}

bool WarehouseListState::isLoading() const {
  return m_controller && m_controller->isLoading();
}

// Without an auth service nobody may write.
bool WarehouseListState::canWrite() const {
  return m_auth && m_auth->hasPermission(InventoryViewState::kInventoryPermission);
}

void WarehouseListState::openAdd() {
  if (m_navigator && canWrite()) openSheet({{"isActive", true}});
}

// Uses the navigator unchecked: openAdd() and openEdit() test it before they call.
void WarehouseListState::openSheet(const QVariantMap& warehouse) {
  m_navigator->showBottomSheet(
      QStringLiteral("WarehouseSheet"),
      {{QStringLiteral("form"), QVariant::fromValue(new WarehouseForm(m_controller, m_navigator, warehouse))}});
}

void WarehouseListState::openEdit(int row) {
  if (!m_navigator || !canWrite() || row < 0 || row >= m_rows.rowCount()) return;
  const WarehouseModel& warehouse = m_controller->warehouses().at(row);
  // The map carries the id, which makes the form an edit, and the active flag, which the cards do
  // not show. Code and address go in untrimmed, and the form trims both sides when it compares.
  const QVariantMap fields{
      {"id", warehouse.id.value_or(QString())},     {"name", warehouse.name},
      {"code", warehouse.code.value_or(QString())}, {"address", warehouse.address.value_or(QString())},
      {"isDefault", warehouse.isDefault},           {"isActive", warehouse.isActive}};
  openSheet(fields);
}

void WarehouseListState::confirmDelete(int row) {
  if (!m_controller || !canWrite() || row < 0 || row >= m_rows.rowCount()) return;
  const WarehouseModel& warehouse = m_controller->warehouses().at(row);
  // A warehouse without an id cannot be addressed on deletion, and one flagged as default is not
  // offered for it: the tap does nothing.
  if (!warehouse.id || warehouse.isDefault) return;
  detach(deleteAfterConfirmation(*warehouse.id, warehouse.name), lcUi(), QStringLiteral("WarehouseListState delete"));
}

// Id and name are copies, because the controller's list can be reloaded while the dialog waits for
// its answer. The deletion then goes by id, not by a row number that may have moved.
QCoro::Task<> WarehouseListState::deleteAfterConfirmation(QString warehouseId, QString name) {
  if (!m_navigator) co_return;
  const AliveGuard self(this);
  // GCC 12: named first.
  QVariantMap properties;
  properties.insert(QStringLiteral("title"), QStringLiteral("تأكيد الحذف"));
  properties.insert(QStringLiteral("message"), QStringLiteral("هل أنت متأكد من حذف المخزن \"%1\"؟").arg(name));
  properties.insert(QStringLiteral("confirmText"), QStringLiteral("حذف"));
  properties.insert(QStringLiteral("destructive"), true);
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  // This object or the controller may be gone by the time the user answers, so the guard is tested
  // before any member is read. A dialog closed with an invalid QVariant converts to false and
  // deletes nothing.
  if (!self || !m_controller || !answer.toBool()) co_return;
  QCoro::Task<bool> deleting = m_controller->deleteWarehouse(warehouseId);
  co_await std::move(deleting);
}

void WarehouseListState::openProducts(int row) {
  if (!m_navigator || !m_inventory || row < 0 || row >= m_rows.rowCount()) return;
  const QList<WarehouseModel>& all = m_controller->warehouses();
  QList<std::pair<QString, bool>> flags;
  for (const WarehouseModel& each : all) flags.append({each.id.value_or(QString()), each.isDefault});
  const WarehouseModel& warehouse = all.at(row);
  // Whether the warehouse is the default is decided by the stock rule over the whole list, not by
  // its own flag alone, since that decides its share of stock without a row. A warehouse without
  // an id is not treated as the default.
  const bool isDefault = warehouse.id && WarehouseStockRule::defaultWarehouseId(flags) == warehouse.id;
  // The sheet receives its own copy of the warehouse and a default flag fixed at opening; later
  // reloads of the list change neither.
  auto* sheet = new WarehouseProductsState(*m_inventory, warehouse, isDefault, m_currency);
  m_navigator->showBottomSheet(QStringLiteral("WarehouseProductsSheet"),
                               {{QStringLiteral("sheetState"), QVariant::fromValue<QObject*>(sheet)}});
}

void WarehouseListState::openTransfer() {
  if (m_navigator && canWrite()) m_navigator->pushScreen(QStringLiteral("StockTransferView"));
}

// Reading the history needs no write permission, unlike openTransfer().
void WarehouseListState::openHistory() {
  if (m_navigator) m_navigator->pushScreen(QStringLiteral("StockTransferHistoryView"));
}
