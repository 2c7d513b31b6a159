/*
 * Holds the entry state of one stock transfer and turns each choice into rows for the view. A
 * choice of source or product starts refreshAvailable, whose answer becomes the ceiling that
 * addLine checks quantities against; accepted lines gather in m_lines until confirm hands them to
 * the warehouse controller. State changes end in the changed signal, which also rebuilds the row
 * lists through showLists. Reads overlap, so m_request numbers them and only the latest may write
 * m_available.
 */
#include "presentation/inventory/transfers/stock_transfer_form.h"

#include <utility>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/products/inventory_messages.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "services/repository/local_repository.h"

StockTransferForm::StockTransferForm(WarehouseController* warehouses, InventoryController* inventory,
                                     Navigator* navigator, QObject* parent)
    : QObject(parent), m_controller(warehouses), m_inventory(inventory), m_navigator(navigator) {
  // The pointers may be null; the form then simply has no warehouses or products to offer.
  if (m_controller) {
    connect(m_controller, &WarehouseController::warehousesChanged, this, &StockTransferForm::warehousesArrived);
    connect(m_controller, &WarehouseController::busyChanged, this, &StockTransferForm::changed);
    m_controller->startNewTransfer();
    const QList<WarehouseModel>& list = m_controller->warehouses();
    // The first two warehouses are preset as source and target. With just one warehouse the target
    // stays empty, and confirm refuses until it is set.
    if (!list.isEmpty()) m_sourceId = list[0].id.value_or(QString());
    if (list.size() > 1) m_targetId = list[1].id.value_or(QString());
  }
  if (m_inventory) connect(m_inventory, &InventoryController::productsChanged, this, &StockTransferForm::changed);
  // Connected here, before a view can connect, so the rows are already rebuilt when later
  // listeners of changed run.
  connect(this, &StockTransferForm::changed, this, &StockTransferForm::showLists);
  showLists();
}

void StockTransferForm::warehousesArrived() {
  // A form opened before the first load takes the first warehouse as its source once a second one exists.
  if (m_sourceId.isEmpty() && m_controller->warehouses().size() > 1)
    m_sourceId = m_controller->warehouses().first().id.value_or(QString());
  emit changed();
}

void StockTransferForm::showLists() {
  QList<QVariantMap> warehouses;
  QList<QVariantMap> targets;
  if (m_controller)
    for (const WarehouseModel& each : m_controller->warehouses()) {
      const QVariantMap row{{"id", each.id.value_or(QString())}, {"name", each.name}};
      warehouses << row;
      // The source is left out of the targets, so a transfer onto itself cannot be picked from
      // that list.
      if (each.id.value_or(QString()) != m_sourceId) targets << row;
    }
  m_warehouseRows.setRows(std::move(warehouses));
  m_targetRows.setRows(std::move(targets));
  QList<QVariantMap> products;
  if (m_inventory)
    for (const ProductModel& each : m_inventory->products())
      products << QVariantMap{{"id", each.id.value_or(QString())}, {"name", each.name}};
  m_productRows.setRows(std::move(products));
  QList<QVariantMap> lines;
  for (const StockTransferItemModel& line : std::as_const(m_lines))
    lines << QVariantMap{{"name", line.productName.value_or(QStringLiteral("منتج"))},
                         {"quantityText", QStringLiteral("الكمية: ") + SmartFormatter::formatQuantity(line.quantity)}};
  m_lineRows.setRows(std::move(lines));
}

QString StockTransferForm::availableText() const {
  return m_productId.isEmpty() ? QString() : QStringLiteral("المتاح: ") + SmartFormatter::formatQuantity(m_available);
}

QString StockTransferForm::heading() const {
  return QStringLiteral("الأصناف المحددة للتحويل (%1)").arg(m_lines.size());
}

bool StockTransferForm::busy() const {
  return m_controller && m_controller->isLoading();
}

void StockTransferForm::chooseSource(const QString& id) {
  // Picking the same source again must not reach the clearing of the lines below.
  if (id == m_sourceId) return;
  m_sourceId = id;
  // The new source was the target, so the target moves to the first other warehouse with an id.
  // With A, B, C and a transfer from A to B, choosing B as source makes A the target. If there is
  // no other, the target stays empty.
  if (m_targetId == id) {
    m_targetId.clear();
    for (const WarehouseModel& each : m_controller->warehouses())
      if (each.id && *each.id != id) {
        m_targetId = *each.id;
        break;
      }
  }
  // The lines were checked against the old source; the refresh shows the change.
  m_lines.clear();
  if (m_controller) m_controller->startNewTransfer();
  detach(refreshAvailable(), lcUi(), QStringLiteral("StockTransferForm refreshAvailable"));
}

// Availability depends on source and product alone, so a new target keeps the lines and needs no
// new read.
void StockTransferForm::chooseTarget(const QString& id) {
  m_targetId = id;
  emit changed();
}

void StockTransferForm::chooseProduct(const QString& id) {
  m_productId = id;
  // No signal is emitted here: the task runs at once up to its first wait, and emits changed on
  // the way.
  detach(refreshAvailable(), lcUi(), QStringLiteral("StockTransferForm refreshAvailable"));
}

QCoro::Task<> StockTransferForm::refreshAvailable() {
  // Raised even when the function returns early below, so clearing a choice also drops a read
  // still under way.
  const quint64 request = ++m_request;
  // What was read before belongs to the former choice: until the answer comes, nothing counts as available, so no
  // line is checked against (nor shown with) another product's or source's stock. The change shows from here.
  m_available = 0;
  emit changed();
  if (m_sourceId.isEmpty() || m_productId.isEmpty() || !m_controller) co_return;
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<double> reading = m_controller->stockInWarehouse(m_productId, m_sourceId);
  const double available = co_await std::move(reading);
  // The guard is tested first because m_request may not be read once the form is gone. A differing
  // number means a later choice or an added line has replaced this read.
  if (!self || request != m_request) co_return;
  m_available = available;
  emit changed();
}

bool StockTransferForm::addLine(const QString& typedQuantity) {
  if (m_productId.isEmpty()) {
    refuse(QStringLiteral("يرجى اختيار المنتج المراد تحويله"));
    return false;
  }
  const Money::ParseResult read = Money::parse(typedQuantity);
  const double quantity = read.value.value_or(0);
  // Empty or non-numeric text passes on with quantity 0 and gets the "greater than zero" message
  // below; other parse errors show their own text.
  if (!read.ok() && read.error != Money::ParseError::Empty && read.error != Money::ParseError::NotANumber) {
    refuse(read.message());
    return false;
  }
  if (quantity <= 0) {
    refuse(QStringLiteral("يرجى إدخال كمية صحيحة أكبر من صفر"));
    return false;
  }
  if (quantity > m_available) {
    refuse(QStringLiteral("الكمية المطلوبة أكبر من الرصيد المتاح في المخزن المصدر (%1)")
               .arg(SmartFormatter::formatQuantity(m_available)));
    return false;
  }
  auto same = std::find_if(m_lines.begin(), m_lines.end(),
                           [this](const StockTransferItemModel& line) { return line.productId == m_productId; });
  if (same != m_lines.end()) {
    // The line's sum is checked as well as the typed part. With 10 available and 7 on the line,
    // typing 4 passes the check above, but 11 exceeds 10 and is refused; typing 3 is accepted.
    if (same->quantity + quantity > m_available) {
      refuse(QStringLiteral("إجمالي الكمية للتحويل تتجاوز المتاح في المخزن المصدر"));
      return false;
    }
    same->quantity += quantity;
  } else {
    StockTransferItemModel line;
    line.productId = m_productId;
    line.quantity = quantity;
    // The name is only for display. When the product is not found it stays unset and showLists
    // puts a general word in its place.
    if (m_inventory)
      for (const ProductModel& each : m_inventory->products())
        if (each.id == m_productId) line.productName = each.name;
    m_lines.append(line);
  }
  // The product choice is reset for the next line, and the raised number keeps a read still
  // running for the old product from filling m_available again.
  m_productId.clear();
  m_available = 0;
  ++m_request;
  m_message.clear();
  linesChanged();
  return true;
}

void StockTransferForm::removeLine(int index) {
  // An index outside the list is ignored.
  if (index < 0 || index >= m_lines.size()) return;
  m_lines.removeAt(index);
  linesChanged();
}

void StockTransferForm::linesChanged() {
  if (m_controller) m_controller->startNewTransfer();
  emit changed();
}

void StockTransferForm::confirm(const QString& notes) {
  if (!m_controller) return;
  if (m_sourceId.isEmpty() || m_targetId.isEmpty()) {
    refuse(QStringLiteral("يرجى تحديد المخزن المصدر والمستهدف"));
    return;
  }
  // The outcome is not awaited: the controller reports it and closes the route on success. The
  // lines stay here, so a failed transfer can be confirmed again unchanged.
  detach(m_controller->executeStockTransfer(m_sourceId, m_targetId, m_lines, notes.trimmed()), lcUi(),
         QStringLiteral("WarehouseController executeStockTransfer"));
}

void StockTransferForm::refuse(const QString& message) {
  // The text is kept for the message property as well as shown as a notice; the choices and lines
  // stay as they were.
  m_message = message;
  emit changed();
  showInventoryMessage(m_navigator, QStringLiteral("تنبيه"), message, SnackbarRequest::Tone::Warning);
}
