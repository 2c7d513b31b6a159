#include "services/invoices/new_invoice.h"

#include <QJsonObject>

#include "services/localdb/cache_tables.h"
#include "services/localdb/local_store.h"
#include "services/localdb/store_transaction.h"
#include "services/localdb/sync_operations.h"

namespace {

const QString kDefaultCategory = QStringLiteral("عام");
const QString kDefaultUnit = QStringLiteral("قطعة");

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// A new line's product as cached after the line, and what the line's stock delta and movement carry.
struct StockedLine {
  ProductModel product;
  double change = 0;
  double movementPrice = 0;
  QJsonObject deltaDetails;  // keys the stock delta adds to its payload
};

// A sale line takes its product's stock; a line whose product is not cached moves none.
std::optional<StockedLine> stockNewLine(StoreTransaction& transaction, const SaleModel& sale, const SaleItemModel& line,
                                        const QString&, const QString&) {
  std::optional<ProductModel> product = transaction.findProduct(line.productId, line.productName);
  if (!product || !product->id) return std::nullopt;
  using K = InvoiceKind<SaleModel>;
  const LineStock stock = K::lineStock(line, line.quantity, product->conversionFactor);
  const double change = K::stockChange(stock.baseQuantity, false);
  product->stock += change;  // a product's stock is not bounded; it may go below zero
  transaction.cacheProduct(*product);
  const QJsonObject details{{QStringLiteral("notes"), QStringLiteral("مبيعات ") + *sale.id},
                            {QStringLiteral("cost_price"), product->costPrice}};
  return StockedLine{*product, change, stock.movementPrice, details};
}

// The product a purchase line brings in when no cached product has its name or id.
ProductModel productFromPurchaseLine(const PurchaseItemModel& line, const LineStock& stock,
                                     const std::optional<QString>& supplierId, const QString& id) {
  ProductModel product;
  product.id = id;
  product.name = line.productName;
  product.price = line.salePrice;
  product.costPrice = stock.movementPrice;
  product.stock = stock.baseQuantity;
  product.category = line.category && !line.category->isEmpty() ? *line.category : kDefaultCategory;
  product.unit = line.unit && !line.unit->isEmpty() ? *line.unit : kDefaultUnit;
  product.barcode = line.barcode;
  product.supplierId = supplierId;
  product.updatedAt = DateTime::now();
  return product;
}

// An existing product after a purchase line: stock added, cost averaged, and the line's prices and labels taken
// where it has them.
ProductModel productAfterPurchaseLine(ProductModel product, const PurchaseItemModel& line, const LineStock& stock,
                                      const std::optional<QString>& supplierId) {
  product.costPrice =
      InvoiceUnits::weightedAverageCost(product.stock, product.costPrice, stock.baseQuantity, stock.movementPrice);
  product.stock += stock.baseQuantity;
  if (line.salePrice > 0) product.price = line.salePrice;
  if (line.category && !line.category->isEmpty()) product.category = *line.category;
  if (nonEmpty(line.unit)) product.unit = line.unit;
  if (nonEmpty(line.barcode)) product.barcode = line.barcode;
  if (nonEmpty(supplierId)) product.supplierId = supplierId;
  product.updatedAt = DateTime::now();
  return product;
}

// A purchase line brings stock into its product, which it updates, or into a new product. The product is the one of
// the line's id, so that a product renamed since the sheet picked it (or another product that took its old name)
// is never confused with it; only a line without an id is matched by name. A line whose id names a product that is
// gone is not resolved: it moves no stock, and no new product takes over that id.
std::optional<StockedLine> stockNewLine(StoreTransaction& transaction, const PurchaseModel& purchase,
                                        const PurchaseItemModel& line, const QString& notes,
                                        const QString& newProductId) {
  const bool hasId = line.productId && !line.productId->isEmpty();
  std::optional<ProductModel> existing =
      hasId ? transaction.findProductById(line.productId) : transaction.findProductByName(line.productName);
  if (!existing && hasId && transaction.holds(CacheTable::kProducts, *line.productId)) return std::nullopt;
  const LineStock stock =
      InvoiceKind<PurchaseModel>::lineStock(line, line.quantity, existing ? existing->conversionFactor : 1);
  const ProductModel product =
      existing ? productAfterPurchaseLine(*existing, line, stock, purchase.supplierId)
               : productFromPurchaseLine(line, stock, purchase.supplierId, hasId ? *line.productId : newProductId);
  transaction.cacheProduct(product);
  transaction.queueProduct(product, !existing);
  const QJsonObject details{{QStringLiteral("notes"), notes}, {QStringLiteral("cost_price"), stock.movementPrice}};
  return StockedLine{product, stock.baseQuantity, stock.movementPrice, details};
}

}  // namespace

void numberSale(LocalStore& store, SaleModel& sale) {
  if (sale.serialNumber.value_or(0) == 0)
    sale.serialNumber = store.cache.nextSaleSerial(sale.isQuotation, sale.devicePrefix);
}

template <typename Invoice>
typename InvoiceKind<Invoice>::Written writeNewInvoice(LocalStore& store, NewInvoice<Invoice> written) {
  using K = InvoiceKind<Invoice>;
  Invoice& invoice = written.invoice;
  if constexpr (K::kNumbered) numberSale(store, invoice);
  const QString number = invoice.displayInvoiceNumber();
  if (written.payment) {
    K::completeNewPayment(*written.payment, invoice, number);
    written.payment->invoiceId = invoice.id;
  }
  // The lines are linked here, with the payment, so that no writer of this job can store lines its invoice's
  // screens never find.
  for (auto& line : written.items) K::setInvoiceId(line, *invoice.id);

  StoreTransaction transaction(store);
  if constexpr (!K::kCreatesProducts) {
    if (written.limit == StockLimit::WarehouseStock && !K::isQuotation(invoice))
      StockLimits::refuseShortage(transaction, written.items, invoice.warehouseId);
  }
  transaction.cacheAndQueue(K::table(), SyncOperation::kUpsert, *invoice.id, invoice.toMap());
  const QString notes = K::movementNotes(number, false);
  QStringList unresolved;
  for (qsizetype i = 0; i < written.items.size(); ++i) {
    const auto& line = written.items.at(i);
    transaction.cacheAndQueue(K::lineTable(), SyncOperation::kUpsert, *line.id, line.toMap());
    if (K::isQuotation(invoice)) continue;
    const std::optional<StockedLine> stocked =
        stockNewLine(transaction, invoice, line, notes, written.newProductIds.value(i));
    if (!stocked) {
      if constexpr (K::kCreatesProducts) unresolved << line.productName;
      continue;
    }
    const QString productId = *stocked->product.id;
    transaction.moveStock(productId, invoice.warehouseId, stocked->product.stock, stocked->change,
                          {K::type(false), *invoice.id}, K::type(false), stocked->deltaDetails);
    if (stocked->change == 0) continue;
    transaction.logItemMovement({.id = line.id,
                                 .productId = productId,
                                 .type = K::type(false),
                                 .quantity = stocked->change,
                                 .price = stocked->movementPrice,
                                 .date = invoice.date,
                                 .notes = notes,
                                 .warehouseId = invoice.warehouseId});
  }
  if (written.payment)
    transaction.cacheAndQueue(CacheTable::kVault, SyncOperation::kUpsert, *written.payment->id,
                              written.payment->toMap());
  typename K::Written result{std::move(invoice), std::move(written.items), std::move(written.payment)};
  if constexpr (K::kCreatesProducts) result.unresolvedProducts = unresolved;
  return result;
}

template SaleInvoice writeNewInvoice(LocalStore&, NewInvoice<SaleModel>);
template PurchaseInvoice writeNewInvoice(LocalStore&, NewInvoice<PurchaseModel>);
