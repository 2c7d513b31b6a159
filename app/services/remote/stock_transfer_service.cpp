/*
 * Lists stock transfers and sends new ones to the backend as a single procedure call. A new
 * transfer gets its id first, then movement ids derived from it; the answer is checked for the
 * expected movements before its rows go into the local cache. Failures in either method are
 * logged, but only the creation hands their text to the caller.
 */
#include "services/remote/stock_transfer_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include "core/errors.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/remote_call.h"

using namespace RemoteCall;

namespace {

constexpr char kComponent[] = "StockTransferService";

// Two foreign keys lead from a transfer to `warehouses`, so each embedded name states the
// constraint it follows. The aliases before the colons become the keys of the returned rows.
const QString kStockTransferColumns = QStringLiteral(
    "*, from_warehouse:warehouses!stock_transfers_from_warehouse_id_fkey(name), "
    "to_warehouse:warehouses!stock_transfers_to_warehouse_id_fkey(name), "
    "items:stock_transfer_items(*, product:products(name))");

// The ids of a transfer line's two movements, worked out from the transfer's id and the product, so a transfer sent
// again under its id names the movements its first sending wrote, and the answer holds them.
const QUuid kMovementNamespace(QStringLiteral("{b3e0a1c4-5d27-4f86-9a1e-7c2f4d8b6e05}"));

// A version 5 UUID is a hash of the namespace and the name, so equal inputs give equal ids. The
// direction keeps the outgoing and incoming ids of one line apart. Changing the namespace or the
// text layout would give a resent transfer different movement ids.
QString movementId(const QString& transferId, const QString& productId, const char* direction) {
  return QUuid::createUuidV5(kMovementNamespace, transferId + u'/' + productId + u'/' + QLatin1String(direction))
      .toString(QUuid::WithoutBraces);
}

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
  // Refused before anything is sent; this check is not logged.
  if (transfer.fromWarehouseId == transfer.toWarehouseId) co_return QStringLiteral("لا يمكن التحويل لنفس المخزن");
  QPointer<StockTransferService> self(this);
  std::optional<QString> failure;
  try {
    // Fixed once, because the header and every movement id must carry the same value. An id drawn
    // here is not returned, so a caller that wants to resend the same transfer has to supply its
    // own.
    const QString id = transfer.id.value_or(newId());
    QJsonObject header = transfer.toMap();
    header.insert(QStringLiteral("id"), id);
    QJsonArray items;
    for (const StockTransferItemModel& item : transfer.items)
      items.append(QJsonObject{{QStringLiteral("product_id"), item.productId},
                               {QStringLiteral("quantity"), item.quantity},
                               {QStringLiteral("outgoing_movement_id"), movementId(id, item.productId, "out")},
                               {QStringLiteral("incoming_movement_id"), movementId(id, item.productId, "in")}});
    const QJsonObject arguments{{QStringLiteral("p_transfer"), header}, {QStringLiteral("p_items"), items}};
    const QJsonObject result =
        (co_await client(m_client).rpc(QStringLiteral("create_stock_transfer"), arguments)).toObject();
    // Each line moves out of the source and into the target: an answer without those movements moved nothing (a
    // transfer id the backend knew under other contents), which is no success.
    const bool moved = result.value(QStringLiteral("movements")).toArray().size() == 2 * items.size();
    if (!moved) throw AppError(QStringLiteral("لم يُنفَّذ التحويل المخزني: لم تُنقل الكميات، أعد المحاولة"));
    // `m_localDb` belongs to this object, which may be gone after an await, so `self` is tested
    // before each of the two mirrors.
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
