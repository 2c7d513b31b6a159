/*
 * Totals what the lines still take from each product, then compares the totals with the
 * warehouse's stock and throws at the first shortage.
 */
#include "services/invoices/stock_limit.h"

#include <QHash>

#include "core/errors.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "services/invoices/invoice_kind.h"
#include "services/localdb/store_transaction.h"

void StockLimits::refuseShortage(StoreTransaction& transaction, const QList<SaleItemModel>& lines,
                                 const std::optional<QString>& warehouseId) {
  using K = InvoiceKind<SaleModel>;
  // Summed before comparing: two lines of 3 against a stock of 5 would each pass alone, but
  // together they ask for 6.
  QHash<QString, double> requested;
  QList<ProductModel> order;
  for (const SaleItemModel& line : lines) {
    const std::optional<ProductModel> product = transaction.findProduct(line.productId, line.productName);
    if (!product || !product->id) continue;
    const double base =
        K::lineStock(line, line.quantity - line.returnedQuantity, product->conversionFactor).baseQuantity;
    // A QHash has no stable order, so this list decides which shortage is reported first.
    if (!requested.contains(*product->id)) order << *product;
    requested[*product->id] += base;
  }
  for (const ProductModel& product : order) {
    const double available = transaction.warehouseStock(product, warehouseId);
    // Rounding both sides keeps floating-point residue, such as 0.1 + 0.2 against 0.3, from
    // counting as a shortage.
    if (Money::roundQuantity(requested.value(*product.id)) > Money::roundQuantity(available))
      throw StockShortageError(shortageMessage(product.name, available));
  }
}

QString StockLimits::shortageMessage(const QString& productName, double available) {
  return QStringLiteral("المنتج ") + productName + QStringLiteral(" غير متوفر بالكمية المطلوبة (المتوفر: ") +
         SmartFormatter::formatFixed(available, 1) + u')';
}
