#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/invoices/sale_item_model.h"

class StoreTransaction;

// Whether a sale may take more than its warehouse holds: the shop's setting, which the caller that reads the
// settings hands to the writer.
enum class StockLimit {
  None,            // stock may go below zero
  WarehouseStock,  // no sale below the selling warehouse's stock
};

namespace StockLimits {

// The rule "no sale below stock" as the sale's own write checks it, inside its transaction: the lines' base
// quantities still sold, summed by product, against each product's stock in `warehouseId` as stored now (for an
// edit, after its stored lines went back to the warehouse they came from, so its own quantities count only there).
// Throws StockShortageError for the first product short; lines of no product or of a product gone take nothing.
void refuseShortage(StoreTransaction& transaction, const QList<SaleItemModel>& lines,
                    const std::optional<QString>& warehouseId);

// What a shortage tells the cashier, the same for the screen's early check and the write's own.
APP_EXPORT QString shortageMessage(const QString& productName, double available);

}  // namespace StockLimits
