/*
 * Loads one product's stock movements, then derives a filtered list, running balances and a
 * printable report from them. A load replaces the full sorted list and refilters it; a changed
 * date range or warehouse only refilters what is already held. Balances are summed from the full
 * list, so they depend on its newest-first order and not on the date range. Coroutines take an
 * alive guard before their first wait and test it before touching members again.
 */
#include "presentation/inventory/movements/item_movements_controller.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/period.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/movements/movement_notes.h"
#include "presentation/inventory/printing/stock_documents.h"
#include "presentation/inventory/products/inventory_messages.h"
#include "services/documents/pdf_service.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"

namespace {

// Newest first; equal dates by creation time, then by id, newest first too, so the balances walk one fixed order.
bool newerFirst(const ItemMovementModel& a, const ItemMovementModel& b) {
  if (a.date != b.date) return a.date > b.date;
  // Without a creation time the movement's date stands in, so of two movements dated 10:00, one
  // created at 10:05 sorts before one with none.
  const DateTime aCreated = a.createdAt.value_or(a.date);
  const DateTime bCreated = b.createdAt.value_or(b.date);
  if (aCreated != bCreated) return aCreated > bCreated;
  return a.id.value_or(QString()) > b.id.value_or(QString());
}

}  // namespace

ItemMovementsController::ItemMovementsController(ProductModel product, ItemMovementsServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_documents(services.documents),
      m_navigator(services.navigator),
      m_product(std::move(product)) {
  reloadOn({CacheTable::kMovements}, [this] { return loadMovements(); });
}

// Defined here because destroying the unique_ptr member needs the complete StockDocuments, which
// the header only forward-declares.
ItemMovementsController::~ItemMovementsController() = default;

QCoro::Task<> ItemMovementsController::loadMovements() {
  const AliveGuard self = alive();
  setBusy(Work::Reading, true);
  if (m_warehouses.isEmpty()) {
    QList<WarehouseModel> warehouses = co_await m_repository.getWarehouses();
    if (!self) co_return;
    m_warehouses = warehouses;
  }
  try {
    co_await readMovements();
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[ItemMovementsController] Error loading item movements:" << error.what();
  }
  if (self) setBusy(Work::Reading, false);
}

// GCC 12: no awaited result assigned in a try.
QCoro::Task<> ItemMovementsController::readMovements() {
  // Thrown before any read; loadMovements catches and logs it, and the lists stay unchanged.
  if (!m_product.id) throw std::runtime_error("the product has no id");
  const AliveGuard self = alive();
  QList<ItemMovementModel> movements = co_await m_repository.getProductMovements(*m_product.id);
  if (!self) co_return;
  const QList<SaleModel> sales = co_await m_repository.getSales();
  if (!self) co_return;
  const QList<PurchaseModel> purchases = co_await m_repository.getPurchases();
  if (!self) co_return;
  for (ItemMovementModel& movement : movements)
    if (movement.notes) movement.notes = MovementNotes::displayForm(*movement.notes, sales, purchases);
  // Must come before the filter and the balances, which both take their order from this list.
  std::stable_sort(movements.begin(), movements.end(), newerFirst);
  m_movements = movements;
  // At this signal the filtered list is still the previous one; filterMovements rebuilds it and
  // emits again.
  emit movementsChanged();
  filterMovements();
}

void ItemMovementsController::filterMovements() {
  const std::optional<QDateTime> from =
      m_startDate ? std::optional<QDateTime>(Periods::day(*m_startDate).start) : std::nullopt;
  const std::optional<QDateTime> before = m_endDate ? Periods::day(*m_endDate).end : std::nullopt;
  QList<ItemMovementModel> kept;
  for (const ItemMovementModel& movement : std::as_const(m_movements)) {
    // The bounds are local days, so the movement's time is made local before comparing. The start
    // is included and the end is not.
    const QDateTime when = movement.date.toLocal().toQDateTime();
    if (from && when < *from) continue;
    if (before && when >= *before) continue;
    if (m_selectedWarehouse && movement.warehouseId != m_selectedWarehouse->id) continue;
    kept << movement;
  }
  m_filteredMovements = kept;
  emit movementsChanged();
}

double ItemMovementsController::calculateRunningBalance(const ItemMovementModel& movement) const {
  double sum = 0;
  // Walks from the oldest movement at the back. With +10, -3 and +5 recorded in that order, the
  // balance after the second is 7.
  for (auto it = m_movements.crbegin(); it != m_movements.crend(); ++it) {
    if (m_selectedWarehouse && it->warehouseId != m_selectedWarehouse->id) continue;
    sum += it->quantity;
    // Tested after adding, so the movement's own quantity counts. A movement without an id never
    // matches, and the sum then covers the whole list.
    if (it->id && it->id == movement.id) break;
  }
  return sum;
}

QString ItemMovementsController::getWarehouseName(const std::optional<QString>& warehouseId) const {
  if (!warehouseId || warehouseId->isEmpty()) return QStringLiteral("المخزن الافتراضي");
  for (const WarehouseModel& warehouse : m_warehouses)
    if (warehouse.id == warehouseId) return warehouse.name;
  // An id that matches no held warehouse, as when none are loaded yet, gets this name.
  return QStringLiteral("المخزن الرئيسي");
}

void ItemMovementsController::setWarehouse(std::optional<WarehouseModel> warehouse) {
  m_selectedWarehouse = std::move(warehouse);
  // Listeners of this signal still see the old filtered list; movementsChanged follows once it is
  // rebuilt.
  emit filterChanged();
  filterMovements();
}

void ItemMovementsController::setDateRange(std::optional<QDate> start, std::optional<QDate> end) {
  m_startDate = start;
  m_endDate = end;
  emit filterChanged();
  filterMovements();
}

void ItemMovementsController::clearFilter() {
  m_startDate.reset();
  m_endDate.reset();
  m_selectedWarehouse.reset();
  emit filterChanged();
  filterMovements();
}

QCoro::Task<bool> ItemMovementsController::printReport() {
  if (m_filteredMovements.isEmpty()) {
    show(QStringLiteral("تنبيه"), QStringLiteral("لا توجد حركات لطباعتها"), false);
    co_return false;
  }
  // A copy held by the coroutine, so a reload or filter change during the wait does not alter the
  // report.
  MovementsReportInput input{.product = m_product, .movements = m_filteredMovements};
  // Balances are keyed by id, so a movement without one is listed with no balance.
  for (const ItemMovementModel& movement : std::as_const(m_filteredMovements))
    if (movement.id) input.balances.insert(*movement.id, calculateRunningBalance(movement));
  if (m_selectedWarehouse) input.warehouseName = m_selectedWarehouse->name;
  const AliveGuard self = alive();
  try {
    // Thrown inside the try so a missing service is logged and shown like any other print failure.
    if (!m_documents) throw std::runtime_error("no document service");
    co_await m_documents->showMovements(input);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[ItemMovementsController] Error printing item movements:" << error.what();
    if (self)
      show(QStringLiteral("خطأ"), QStringLiteral("فشلت عملية الطباعة: ") + QString::fromUtf8(error.what()), true);
    co_return false;
  }
  co_return true;
}

void ItemMovementsController::show(const QString& title, const QString& message, bool isError) {
  emit messageShown(title, message);
  showInventoryMessage(m_navigator, title, message,
                       isError ? SnackbarRequest::Tone::Error : SnackbarRequest::Tone::Warning);
}
