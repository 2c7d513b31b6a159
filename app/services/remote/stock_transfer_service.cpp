#include "services/remote/stock_transfer_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/remote_call.h"

using namespace RemoteCall;

namespace {

constexpr char kComponent[] = "StockTransferService";

const QString kStockTransferColumns = QStringLiteral(
    "*, from_warehouse:warehouses!stock_transfers_from_warehouse_id_fkey(name), "
    "to_warehouse:warehouses!stock_transfers_to_warehouse_id_fkey(name), "
    "items:stock_transfer_items(*, product:products(name))");

}  // namespace

StockTransferService::StockTransferService(BackendClient* client, LocalDbService* localDb, QObject* parent)
    : QObject(parent), m_client(client), m_localDb(localDb) {}

QCoro::Task<QList<StockTransferModel>> StockTransferService::getStockTransfers() {
  try {
    const QJsonArray rows = co_await client(m_client)
                                .from(QStringLiteral("stock_transfers"))
                                .select(kStockTransferColumns)
                                .eq(QStringLiteral("is_deleted"), false)
                                .order(QStringLiteral("date"), SortOrder::Descending, NullsOrder::Last)
                                .execute();
    co_return modelsOf<StockTransferModel>(rows);
  } catch (const std::exception& error) {
    logFailure(kComponent, "getStockTransfers", error);
  }
  co_return {};
}

QCoro::Task<std::optional<QString>> StockTransferService::createStockTransfer(StockTransferModel transfer) {
  if (transfer.fromWarehouseId == transfer.toWarehouseId) co_return QStringLiteral("لا يمكن التحويل لنفس المخزن");
  QPointer<StockTransferService> self(this);
  std::optional<QString> failure;
  try {
    QJsonObject header = transfer.toMap();
    header.insert(QStringLiteral("id"), transfer.id.value_or(newId()));
    QJsonArray items;
    for (const StockTransferItemModel& item : transfer.items)
      items.append(QJsonObject{{QStringLiteral("product_id"), item.productId},
                               {QStringLiteral("quantity"), item.quantity},
                               {QStringLiteral("outgoing_movement_id"), newId()},
                               {QStringLiteral("incoming_movement_id"), newId()}});
    const QJsonObject arguments{{QStringLiteral("p_transfer"), header}, {QStringLiteral("p_items"), items}};
    const QJsonObject result =
        (co_await client(m_client).rpc(QStringLiteral("create_stock_transfer"), arguments)).toObject();
    if (self)
      co_await mirror(m_localDb, QStringLiteral("item_movements"), result.value(QStringLiteral("movements")).toArray());
    if (self)
      co_await mirror(m_localDb, QStringLiteral("warehouse_stocks"), result.value(QStringLiteral("stocks")).toArray());
  } catch (const std::exception& error) {
    logFailure(kComponent, "createStockTransfer", error);
    failure = textOf(error);
  }
  co_return failure;
}
