/*
 * Keeps the warehouses, the selected one, its stock and the transfer history for the inventory
 * screens, and carries out changes to them. Reads come from the local repository, with the
 * backend's warehouses as a stand-by for an empty cache; writes go to the remote services after a
 * permission check and are followed by a reload. Results reach the views through
 * warehousesChanged, stocksChanged and transfersChanged. The methods are coroutines, so after a
 * wait they test an alive guard before touching members again.
 */
#include "presentation/inventory/warehouses/warehouse_controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <cmath>
#include <stdexcept>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/inventory/printing/stock_documents.h"
#include "presentation/inventory/products/inventory_messages.h"
#include "services/documents/pdf_service.h"
#include "services/localdb/cache_tables.h"
#include "services/remote/stock_transfer_service.h"
#include "services/remote/warehouse_service.h"
#include "services/repository/local_repository.h"
#include "services/rules/warehouse_stock_rule.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kAlert = QStringLiteral("تنبيه");
const QString kDone = QStringLiteral("تم بنجاح");

// What a transfer sends besides its id: a retry under the same id must send exactly this again.
QJsonObject transferContents(const QString& from, const QString& to, const QList<StockTransferItemModel>& items,
                             const QString& notes) {
  // Product names are left out, so a renamed product does not make a retry look like a different
  // transfer.
  QJsonArray lines;
  for (const StockTransferItemModel& item : items)
    lines.append(
        QJsonObject{{QStringLiteral("product_id"), item.productId}, {QStringLiteral("quantity"), item.quantity}});
  return QJsonObject{{QStringLiteral("from"), from},
                     {QStringLiteral("to"), to},
                     {QStringLiteral("notes"), notes},
                     {QStringLiteral("items"), lines}};
}

}  // namespace

WarehouseController::WarehouseController(WarehouseServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_remoteWarehouses(services.warehouses),
      m_remoteTransfers(services.transfers),
      m_may(std::move(services.may)),
      m_documents(services.documents),
      m_navigator(services.navigator) {
  reloadOn({CacheTable::kWarehouses}, [this] { return loadWarehouses(); });
  // Products are watched too, although only stock rows are read: a product's total feeds the share
  // of a warehouse without a row, so stocksChanged must be raised when it moves.
  reloadOn({CacheTable::kWarehouseStocks, CacheTable::kProducts}, [this] { return loadSelectedWarehouseStocks(); });
}

WarehouseController::~WarehouseController() = default;

QCoro::Task<> WarehouseController::loadWarehouses() {
  const AliveGuard self = alive();
  // Busy is raised only while there is no list yet; a reload behind a filled list does not raise
  // it.
  if (m_warehouses.isEmpty()) setBusy(Work::Reading, true);
  QList<WarehouseModel> list = co_await m_repository.getWarehouses();
  if (!self) co_return;
  if (list.isEmpty() && !m_backendWarehousesTried && m_remoteWarehouses) {
    // Set before the wait, so a second load starting meanwhile does not ask again. The backend is
    // asked once at most in this controller's life, and its answer serves each later load that
    // finds the cache empty.
    m_backendWarehousesTried = true;
    m_backendWarehouses = co_await m_remoteWarehouses->getWarehouses();
    if (!self) co_return;
  }
  if (list.isEmpty()) list = m_backendWarehouses;
  m_warehouses = list;
  if (!m_warehouses.isEmpty()) {
    const std::optional<QString> fallbackId = defaultWarehouseId();
    // The result is dereferenced without a check for the end, so the id passed in must belong to a
    // warehouse in the list.
    const auto byId = [this](const std::optional<QString>& id) {
      return *std::find_if(m_warehouses.begin(), m_warehouses.end(),
                           [&id](const WarehouseModel& each) { return each.id == id; });
    };
    const bool stillThere = m_selectedWarehouse &&
                            std::any_of(m_warehouses.begin(), m_warehouses.end(), [this](const WarehouseModel& each) {
                              return each.id == m_selectedWarehouse->id;
                            });
    // The selection is a copy, so it is taken afresh from the new list by id to pick up edited
    // fields. If that warehouse has gone, the default one is selected.
    m_selectedWarehouse = stillThere ? byId(m_selectedWarehouse->id) : byId(fallbackId);
  }
  emit warehousesChanged();
  // The stocks depend on the selection, so they are read only after it has been settled.
  co_await loadSelectedWarehouseStocks();
  if (self) setBusy(Work::Reading, false);
}

std::optional<QString> WarehouseController::defaultWarehouseId() const {
  QList<std::pair<QString, bool>> flags;
  for (const WarehouseModel& warehouse : m_warehouses)
    flags.append({warehouse.id.value_or(QString()), warehouse.isDefault});
  return WarehouseStockRule::defaultWarehouseId(flags);
}

QCoro::Task<> WarehouseController::loadSelectedWarehouseStocks() {
  const AliveGuard self = alive();
  if (!m_selectedWarehouse || !m_selectedWarehouse->id) {
    m_selectedStocks.clear();
    m_otherRowsStock.clear();
    emit stocksChanged();
    co_return;
  }
  // Copied because the selection can change during the read. Rows that arrive for a warehouse no
  // longer selected are dropped below, as a newer selection starts its own load.
  const QString selected = *m_selectedWarehouse->id;
  const QList<WarehouseStockModel> rows = co_await m_repository.getAllWarehouseStocks();
  if (!self || !m_selectedWarehouse || m_selectedWarehouse->id != selected) co_return;
  QHash<QString, double> stocks;
  QHash<QString, double> others;
  for (const WarehouseStockModel& row : rows) {
    // Splits the rows in one pass. With A selected and a product's rows A 3, B 4 and C 5,
    // m_selectedStocks gets 3 and m_otherRowsStock gets 9. Should a row for A repeat, the last one
    // counts.
    if (row.warehouseId == selected)
      stocks.insert(row.productId, row.stock);
    else
      others[row.productId] += row.stock;
  }
  m_selectedStocks = std::move(stocks);
  m_otherRowsStock = std::move(others);
  emit stocksChanged();
}

double WarehouseController::getProductStockForSelectedWarehouse(const ProductModel& product) const {
  // Without a selected warehouse the product's overall stock is the answer.
  if (!m_selectedWarehouse) return product.stock;
  if (product.id) {
    const auto row = m_selectedStocks.constFind(*product.id);
    // A row decides even when it holds 0; only a missing row leads to the share below.
    if (row != m_selectedStocks.cend()) return *row;
  }
  const double others = product.id ? m_otherRowsStock.value(*product.id) : 0.0;
  // The rule gets the product's total and what the other warehouses' rows hold. For a total of 10
  // with rows of 3 and 4 elsewhere, it is passed 10 and 7, and whether this is the default
  // warehouse.
  return WarehouseStockRule::shareWithoutRow(m_selectedWarehouse->id == defaultWarehouseId(), product.stock, others);
}

// Gives the same figure as getProductStockForSelectedWarehouse, but for any warehouse and from
// freshly read rows. The ids are taken by value because the coroutine outlives the call that
// started it. An unknown product gives 0.
QCoro::Task<double> WarehouseController::stockInWarehouse(QString productId, QString warehouseId) {
  const AliveGuard self = alive();
  const std::optional<ProductModel> product = co_await m_repository.getProduct(productId);
  if (!self || !product) co_return 0.0;
  const QList<WarehouseStockModel> rows = co_await m_repository.getAllWarehouseStocks();
  if (!self) co_return 0.0;
  double others = 0;
  for (const WarehouseStockModel& row : rows) {
    if (row.productId != productId) continue;
    // A row of the warehouse itself settles the answer, and the sum gathered so far is discarded.
    // The sum matters only when the loop runs to its end.
    if (row.warehouseId == warehouseId) co_return row.stock;
    others += row.stock;
  }
  co_return WarehouseStockRule::shareWithoutRow(warehouseId == defaultWarehouseId(), product->stock, others);
}

void WarehouseController::selectWarehouse(WarehouseModel warehouse) {
  m_selectedWarehouse = std::move(warehouse);
  // The selection has no signal of its own; the stocks follow later with stocksChanged.
  emit warehousesChanged();
  detach(loadSelectedWarehouseStocks(), lcUi(), QStringLiteral("WarehouseController loadSelectedWarehouseStocks"));
}

QCoro::Task<bool> WarehouseController::saveWarehouse(WarehouseModel warehouse) {
  return storeWarehouse([warehouse](WarehouseService& remote) { return remote.upsertWarehouse(warehouse); });
}

QCoro::Task<bool> WarehouseController::editWarehouse(QString warehouseId, WarehouseChanges changes) {
  return storeWarehouse(
      [warehouseId, changes](WarehouseService& remote) { return remote.updateWarehouse(warehouseId, changes); });
}

// The common path of saving and editing: the caller supplies the remote call, which yields nothing
// on success or the failure text.
QCoro::Task<bool> WarehouseController::storeWarehouse(
    std::function<QCoro::Task<std::optional<QString>>(WarehouseService&)> write) {
  if (!mayWrite()) co_return false;
  const AliveGuard self = alive();
  setBusy(Work::Reading, true);
  // Filled in beforehand, so that without a remote service the save counts as failed.
  std::optional<QString> failure = QStringLiteral("فشل في حفظ المخزن");
  if (m_remoteWarehouses) {
    // GCC 12: named first.
    QCoro::Task<std::optional<QString>> writing = write(*m_remoteWarehouses);
    failure = co_await std::move(writing);
  }
  // The controller is gone, but the write has been answered, so the caller still learns its
  // result; no member is touched.
  if (!self) co_return !failure;
  if (failure) {
    show(kError, *failure, true);
    setBusy(Work::Reading, false);
    co_return false;
  }
  // The list is reloaded before success is announced, so the message appears with the new data in
  // place.
  co_await loadWarehouses();
  if (!self) co_return true;
  show(kDone, QStringLiteral("تم حفظ بيانات المخزن بنجاح"), false);
  setBusy(Work::Reading, false);
  co_return true;
}

QCoro::Task<bool> WarehouseController::deleteWarehouse(QString warehouseId) {
  if (!mayWrite()) co_return false;
  const AliveGuard self = alive();
  const QList<WarehouseStockModel> rows = co_await m_repository.getWarehouseStocks(warehouseId);
  if (!self) co_return false;
  // Any row above zero blocks the deletion; rows at zero do not stand in the way.
  if (std::any_of(rows.begin(), rows.end(), [](const WarehouseStockModel& row) { return row.stock > 0; })) {
    show(kAlert, QStringLiteral("لا يمكن حذف مخزن يحتوي على مخزون، يرجى تحويل المخزون منه أولاً"), true);
    co_return false;
  }
  setBusy(Work::Reading, true);
  std::optional<QString> failure = QStringLiteral("فشل في حذف المخزن");
  if (m_remoteWarehouses) failure = co_await m_remoteWarehouses->deleteWarehouse(warehouseId);
  if (!self) co_return !failure;
  if (failure) {
    show(kAlert, *failure, true);
    setBusy(Work::Reading, false);
    co_return false;
  }
  co_await loadWarehouses();
  if (!self) co_return true;
  show(QStringLiteral("تم"), QStringLiteral("تم حذف المخزن بنجاح"), false);
  setBusy(Work::Reading, false);
  co_return true;
}

// Checks the lines, sums them per product, compares the sums with current stock and only then
// sends. It returns true once the backend has accepted the transfer, even if the controller
// disappears during the reloads that follow.
QCoro::Task<bool> WarehouseController::executeStockTransfer(QString fromWarehouseId, QString toWarehouseId,
                                                            QList<StockTransferItemModel> items, QString notes) {
  if (!mayWrite()) co_return false;
  if (items.isEmpty()) {
    show(kAlert, QStringLiteral("يرجى إضافة صنف واحد على الأقل للتحويل"), true);
    co_return false;
  }
  const AliveGuard self = alive();
  // The lines as the source holds them now, each product's lines summed.
  QHash<QString, double> wanted;
  for (const StockTransferItemModel& item : items) {
    if (item.productId.isEmpty()) {
      show(kAlert, QStringLiteral("يرجى اختيار المنتج المراد تحويله"), true);
      co_return false;
    }
    // NaN needs its own test: it compares false both with "at most 0" here and with "more than
    // available" below, and would slip through.
    if (!std::isfinite(item.quantity) || item.quantity <= 0) {
      show(kAlert, QStringLiteral("يرجى إدخال كمية صحيحة أكبر من صفر"), true);
      co_return false;
    }
    wanted[item.productId] += item.quantity;
  }
  for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
    // Read again rather than taken from the form, since stock may have changed since the lines
    // were added. Comparing sums matters: two lines of 6 each fit into 10, but together they ask
    // for 12.
    const double available = co_await stockInWarehouse(it.key(), fromWarehouseId);
    if (!self) co_return false;
    if (it.value() > available) {
      show(kAlert, QStringLiteral("إجمالي الكمية للتحويل تتجاوز المتاح في المخزن المصدر"), true);
      co_return false;
    }
  }
  QList<StockTransferItemModel> merged;
  // Merged in order of first appearance, not in the hash's order, so the same lines give the same
  // contents on a retry. Lines A 2, B 1, A 3 become A 5, B 1.
  for (const StockTransferItemModel& item : items) {
    auto same = std::find_if(merged.begin(), merged.end(),
                             [&item](const StockTransferItemModel& each) { return each.productId == item.productId; });
    if (same == merged.end())
      merged << item;
    else
      same->quantity += item.quantity;
  }

  const QJsonObject contents = transferContents(fromWarehouseId, toWarehouseId, merged, notes.trimmed());
  // A repeat after a failure with equal contents keeps its id, so both attempts name the same
  // transfer. Any change of warehouse, line, quantity or notes draws a new id.
  if (!m_pendingTransferId || contents != m_pendingTransferContents) {
    m_pendingTransferId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_pendingTransferContents = contents;
  }
  StockTransferModel transfer{.fromWarehouseId = fromWarehouseId, .toWarehouseId = toWarehouseId};
  transfer.id = m_pendingTransferId;
  transfer.items = merged;
  // Blank notes are left unset rather than sent as an empty text.
  if (!notes.trimmed().isEmpty()) transfer.notes = notes.trimmed();
  setBusy(Work::Reading, true);
  std::optional<QString> failure = QStringLiteral("فشل في تنفيذ التحويل المخزني");
  if (m_remoteTransfers) failure = co_await m_remoteTransfers->createStockTransfer(transfer);
  if (!self) co_return !failure;
  if (failure) {
    show(kError, *failure, true);
    setBusy(Work::Reading, false);
    co_return false;
  }
  // Accepted, so the id is used up: an identical transfer made later is a new one and gets its own
  // id.
  m_pendingTransferId.reset();
  co_await loadTransfersHistory();
  if (!self) co_return true;
  co_await loadSelectedWarehouseStocks();
  if (!self) co_return true;
  // The route closes only on this path. After a failure it stays open and the user can try again.
  if (m_navigator) m_navigator->closeTopRoute();
  show(kDone, QStringLiteral("تم تنفيذ التحويل المخزني بنجاح"), false);
  setBusy(Work::Reading, false);
  co_return true;
}

QCoro::Task<> WarehouseController::loadTransfersHistory() {
  // Without a transfer service the list held so far stays and no signal is raised.
  if (!m_remoteTransfers) co_return;
  const AliveGuard self = alive();
  QList<StockTransferModel> transfers = co_await m_remoteTransfers->getStockTransfers();
  if (!self) co_return;
  m_transfers = transfers;
  emit transfersChanged();
}

QCoro::Task<bool> WarehouseController::printTransfersHistory() {
  if (m_transfers.isEmpty()) {
    show(kAlert, QStringLiteral("لا توجد تحويلات مخزنية للطباعة"), false);
    co_return false;
  }
  const AliveGuard self = alive();
  // A copy, because a reload may replace m_transfers while the document is being prepared.
  const QList<StockTransferModel> transfers = m_transfers;
  setBusy(Work::Reading, true);
  bool printed = false;
  try {
    // Thrown so that a missing service takes the same path as a failed print: a log entry, a
    // message and a false result.
    if (!m_documents) throw std::runtime_error("no document service");
    co_await m_documents->showTransfers(transfers);
    printed = true;
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[WarehouseController] printTransfersHistory error:" << error.what();
    if (self) show(kError, QStringLiteral("حدث خطأ أثناء إعداد التقرير للطباعة"), true);
  }
  // Reached after success and failure alike, so busy does not stay set when printing fails.
  if (self) setBusy(Work::Reading, false);
  co_return printed;
}

bool WarehouseController::mayWrite() {
  // Without a permission callback the answer is no, and the refusal is shown here, so callers just
  // return.
  if (m_may && m_may(QStringLiteral("inventory"))) return true;
  show(kAlert, QStringLiteral("ليس لديك صلاحية إدارة المخازن"), true);
  return false;
}

void WarehouseController::show(const QString& title, const QString& message, bool isError) {
  // Every message goes out twice: as a signal for listeners and as a notice through the navigator.
  emit messageShown(title, message);
  showInventoryMessage(m_navigator, title, message,
                       isError ? SnackbarRequest::Tone::Error : SnackbarRequest::Tone::Success);
}
