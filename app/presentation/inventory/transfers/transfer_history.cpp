/*
 * Turns the warehouse controller's transfers into display rows, rebuilt whole each time the
 * controller announces a change. The controller's signal is passed on as this object's own, which
 * in turn triggers the refill, and printing is handed back to the controller.
 */
#include "presentation/inventory/transfers/transfer_history.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "services/repository/local_repository.h"

TransferHistory::TransferHistory(WarehouseController* warehouses, QObject* parent)
    : QObject(parent), m_controller(warehouses) {
  if (m_controller)
    connect(m_controller, &WarehouseController::transfersChanged, this, &TransferHistory::transfersChanged);
  connect(this, &TransferHistory::transfersChanged, this, &TransferHistory::showTransfers);
  // Transfers loaded before this object existed raise no signal for it, so the first fill is done
  // directly.
  showTransfers();
}

void TransferHistory::showTransfers() {
  QList<QVariantMap> rows;
  if (!m_controller) return;
  const auto nameOr = [](const std::optional<QString>& name) {
    // A name of blanks only counts as missing; any other name is shown untrimmed.
    return name && !name->trimmed().isEmpty() ? *name : QStringLiteral("مخزن غير معروف");
  };
  for (const StockTransferModel& transfer : m_controller->transfers()) {
    QVariantList lines;
    for (const StockTransferItemModel& line : transfer.items)
      lines.append(
          QVariantMap{{"name", line.productName.value_or(QStringLiteral("منتج"))},
                      {"quantityText", QStringLiteral("الكمية: ") + SmartFormatter::formatQuantity(line.quantity)}});
    // Rows keep the controller's order, and each carries its own lines as a nested list.
    rows << QVariantMap{{"from", nameOr(transfer.fromWarehouseName)},
                        {"to", nameOr(transfer.toWarehouseName)},
                        {"date", SmartFormatter::screenDateTime(transfer.date, false)},
                        {"count", QStringLiteral("الأصناف المحولة (%1):").arg(transfer.items.size())},
                        {"notes", transfer.notes.value_or(QString()).trimmed()},
                        {"lines", lines}};
  }
  m_rows.setRows(std::move(rows));
}

void TransferHistory::print() {
  if (m_controller)
    detach(m_controller->printTransfersHistory(), lcUi(), QStringLiteral("WarehouseController printTransfersHistory"));
}
