#include <QPointer>
#include <QTimer>

#include "core/logging.h"
#include "core/service_locator.h"
#include "services/auth/auth_service.h"
#include "services/devices/device_service.h"
#include "services/invoices/invoice_transaction.h"
#include "services/invoices/invoice_units.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/repository/local_repository_common.h"

namespace {

const QString kDefaultCategory = QStringLiteral("عام");
const QString kDefaultUnit = QStringLiteral("قطعة");

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// The product a purchase line brings in when no cached product has its name.
ProductModel productFromPurchaseLine(const PurchaseItemModel& line, const InvoiceUnits::PurchaseLineUnits& units,
                                     const std::optional<QString>& supplierId, const QString& id) {
  ProductModel product;
  product.id = id;
  product.name = line.productName;
  product.price = line.salePrice;
  product.costPrice = units.unitCost;
  product.stock = units.baseQuantity;
  product.category = line.category && !line.category->isEmpty() ? *line.category : kDefaultCategory;
  product.unit = line.unit && !line.unit->isEmpty() ? *line.unit : kDefaultUnit;
  product.barcode = line.barcode;
  product.supplierId = supplierId;
  product.updatedAt = DateTime::now();
  return product;
}

// An existing product after a purchase line: stock added, cost averaged, and the line's prices and labels taken
// where it has them.
ProductModel productAfterPurchaseLine(ProductModel product, const PurchaseItemModel& line,
                                      const InvoiceUnits::PurchaseLineUnits& units,
                                      const std::optional<QString>& supplierId) {
  product.costPrice =
      InvoiceUnits::weightedAverageCost(product.stock, product.costPrice, units.baseQuantity, units.unitCost);
  product.stock += units.baseQuantity;
  if (line.salePrice > 0) product.price = line.salePrice;
  if (line.category && !line.category->isEmpty()) product.category = *line.category;
  if (nonEmpty(line.unit)) product.unit = line.unit;
  if (nonEmpty(line.barcode)) product.barcode = line.barcode;
  if (nonEmpty(supplierId)) product.supplierId = supplierId;
  product.updatedAt = DateTime::now();
  return product;
}

// The whole new sale as one transaction job: the sale, then each line with the stock it takes, then its payment.
void writeNewSale(LocalStore& store, const SaleModel& sale, const QList<SaleItemModel>& items,
                  const std::optional<VaultTransactionModel>& payment, const QString& number) {
  InvoiceTransaction transaction(store);
  transaction.cacheAndQueue(RepoTable::kSales, RepoOperation::kUpsert, *sale.id, sale.toMap());
  const QString movementNotes = QStringLiteral("فاتورة مبيعات #") + number;
  for (const SaleItemModel& line : items) {
    transaction.cacheAndQueue(RepoTable::kSaleItems, RepoOperation::kUpsert, *line.id, line.toMap());
    if (sale.isQuotation) continue;
    std::optional<ProductModel> product = transaction.findProduct(line.productId, line.productName);
    if (!product || !product->id) continue;
    const QString productId = *product->id;
    const double quantity = InvoiceUnits::saleBaseQuantity(line.quantity, line.isSubUnit, product->conversionFactor);
    product->stock -= quantity;  // a product's stock is not bounded; it may go below zero
    transaction.cacheProduct(*product);
    transaction.queueProductStockDelta(productId, -quantity, RepoInvoiceType::kSale,
                                       {{QStringLiteral("notes"), QStringLiteral("مبيعات ") + *sale.id},
                                        {QStringLiteral("cost_price"), product->costPrice}});
    if (quantity == 0) continue;
    transaction.changeWarehouseStock(productId, sale.warehouseId, product->stock, -quantity);
    transaction.logItemMovement({.productId = productId,
                                 .type = RepoInvoiceType::kSale,
                                 .quantity = -quantity,
                                 .price = line.price,
                                 .date = sale.date,
                                 .notes = movementNotes,
                                 .warehouseId = sale.warehouseId});
  }
  if (payment) transaction.cacheAndQueue(RepoTable::kVault, RepoOperation::kUpsert, *payment->id, payment->toMap());
}

// The whole new purchase as one transaction job: the purchase, then each line with the product it updates or
// creates and the stock it brings, then its payment.
void writeNewPurchase(LocalStore& store, const PurchaseModel& purchase, const QList<PurchaseItemModel>& items,
                      const std::optional<VaultTransactionModel>& payment, const QList<QString>& newProductIds) {
  InvoiceTransaction transaction(store);
  transaction.cacheAndQueue(RepoTable::kPurchases, RepoOperation::kUpsert, *purchase.id, purchase.toMap());
  const QString notes = QStringLiteral("فاتورة مشتريات #") + purchase.displayInvoiceNumber();
  for (qsizetype i = 0; i < items.size(); ++i) {
    const PurchaseItemModel& line = items.at(i);
    transaction.cacheAndQueue(RepoTable::kPurchaseItems, RepoOperation::kUpsert, *line.id, line.toMap());
    // By name, as the purchase sheet matches products; then by the line's id, so that a product renamed since
    // is brought up to date instead of being replaced, stock and all, by a new product under the same id.
    std::optional<ProductModel> existing = transaction.findProductByName(line.productName);
    if (!existing) existing = transaction.findProductById(line.productId);
    const InvoiceUnits::PurchaseLineUnits units =
        InvoiceUnits::purchaseLineUnits(line.quantity, line.costPrice, line.isSubUnit, line.conversionFactor,
                                        existing ? existing->conversionFactor : 1);
    const ProductModel product = existing
                                     ? productAfterPurchaseLine(*existing, line, units, purchase.supplierId)
                                     : productFromPurchaseLine(line, units, purchase.supplierId, newProductIds.at(i));
    transaction.cacheProduct(product);
    transaction.queueProduct(product, !existing);
    const QString productId = *product.id;
    transaction.queueProductStockDelta(
        productId, units.baseQuantity, RepoInvoiceType::kPurchase,
        {{QStringLiteral("notes"), notes}, {QStringLiteral("cost_price"), units.unitCost}});
    if (units.baseQuantity == 0) continue;
    transaction.changeWarehouseStock(productId, purchase.warehouseId, product.stock, units.baseQuantity);
    transaction.logItemMovement({.productId = productId,
                                 .type = RepoInvoiceType::kPurchase,
                                 .quantity = units.baseQuantity,
                                 .price = units.unitCost,
                                 .date = purchase.date,
                                 .notes = notes,
                                 .warehouseId = purchase.warehouseId});
  }
  if (payment) transaction.cacheAndQueue(RepoTable::kVault, RepoOperation::kUpsert, *payment->id, payment->toMap());
}

}  // namespace

QCoro::Task<int> LocalRepository::getNextSerialNumber(bool isQuotation, std::optional<QString> prefix) {
  co_return co_await m_localDb->getNextSaleSerial(isQuotation, std::move(prefix));
}

// Id, creator, prefix and serial of a new sale or quotation; called with the write lock held, so that no other new
// invoice is numbered at the same time.
QCoro::Task<SaleModel> LocalRepository::completeNewSale(SaleModel sale) {
  if (!sale.id) sale.id = newId();
  stampCreator(sale.createdBy, sale.createdByName);
  if (isBlankText(sale.devicePrefix)) {
    if (ServiceLocator::isRegistered<AuthService>())
      sale.devicePrefix = nonEmpty(ServiceLocator::find<AuthService>()->currentInvoicePrefix());
    if (isBlankText(sale.devicePrefix) && ServiceLocator::isRegistered<DeviceService>())
      sale.devicePrefix = nonEmpty(ServiceLocator::find<DeviceService>()->devicePrefix);
  }
  if (!sale.serialNumber || *sale.serialNumber == 0)
    sale.serialNumber = co_await getNextSerialNumber(sale.isQuotation, sale.devicePrefix);
  co_return sale;
}

// The caller's warehouse, else the invoice's own, else the default one. A failure to read the warehouses leaves
// the invoice without one rather than failing it.
QCoro::Task<std::optional<QString>> LocalRepository::chooseInvoiceWarehouse(std::optional<QString> given,
                                                                            std::optional<QString> own) {
  if (given) co_return given;
  if (own) co_return own;
  try {
    co_return co_await resolveDefaultWarehouseId();
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Choosing the invoice's warehouse failed:" << error.what();
  }
  co_return std::nullopt;
}

QCoro::Task<SaleModel> LocalRepository::addSale(SaleModel sale) {
  const AsyncMutex::Guard lock = co_await m_saleWriteLock.lock();
  sale = co_await completeNewSale(std::move(sale));
  co_await cacheAndQueue(RepoTable::kSales, RepoOperation::kInsert, *sale.id, sale.toMap());
  co_return sale;
}

QCoro::Task<LocalRepository::SaleInvoice> LocalRepository::performAtomicSaleInsertion(
    std::optional<QString> warehouseId, QList<SaleItemModel> items, SaleModel sale,
    std::optional<VaultTransactionModel> payment) {
  const AsyncMutex::Guard lock = co_await m_saleWriteLock.lock();
  sale = co_await completeNewSale(std::move(sale));
  sale.warehouseId = co_await chooseInvoiceWarehouse(std::move(warehouseId), sale.warehouseId);
  const QString saleId = *sale.id;
  const QString number = sale.displayInvoiceNumber();

  for (SaleItemModel& line : items) {
    if (!line.id) line.id = newId();
    line.saleId = saleId;
  }
  // A quotation takes no money; the payment row passed with it is not written.
  if (sale.isQuotation) payment.reset();
  if (payment) {
    if (!payment->id) payment->id = newId();
    payment->title = QStringLiteral("فاتورة مبيعات ") + number;
    if (!payment->notes) payment->notes = saleId;
  }

  // A named job, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
  const std::function<void(LocalStore&)> job = [sale, items, payment, number](LocalStore& store) {
    writeNewSale(store, sale, items, payment, number);
  };
  co_await m_localDb->runInTransaction(job);

  QStringList balances;
  if (nonEmpty(sale.customerId) && !sale.isQuotation) balances << *sale.customerId;
  co_await recalculateBalancesAfterCommit(balances);
  SaleInvoice written{std::move(sale), std::move(items), std::move(payment)};
  co_return written;
}

QCoro::Task<LocalRepository::PurchaseInvoice> LocalRepository::performAtomicPurchaseInsertion(
    std::optional<QString> warehouseId, QList<PurchaseItemModel> items, PurchaseModel purchase,
    std::optional<VaultTransactionModel> payment) {
  const AsyncMutex::Guard lock = co_await m_saleWriteLock.lock();
  if (!purchase.id) purchase.id = newId();
  stampCreator(purchase.createdBy, purchase.createdByName);
  purchase.warehouseId = co_await chooseInvoiceWarehouse(std::move(warehouseId), purchase.warehouseId);
  const QString purchaseId = *purchase.id;

  for (PurchaseItemModel& line : items) {
    if (!line.id) line.id = newId();
    line.purchaseId = purchaseId;
  }
  // New products take their id here, on this thread, so that the records handed back carry it.
  QList<QString> newProductIds;
  for (const PurchaseItemModel& line : items) newProductIds << nonEmpty(line.productId).value_or(newId());
  if (payment) {
    if (!payment->id) payment->id = newId();
    if (payment->title.isEmpty()) payment->title = QStringLiteral("فاتورة شراء #") + purchase.displayInvoiceNumber();
  }

  // A named job, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
  const std::function<void(LocalStore&)> job = [purchase, items, payment, newProductIds](LocalStore& store) {
    writeNewPurchase(store, purchase, items, payment, newProductIds);
  };
  co_await m_localDb->runInTransaction(job);

  QStringList balances;
  if (nonEmpty(purchase.supplierId)) balances << *purchase.supplierId;
  co_await recalculateBalancesAfterCommit(balances);
  PurchaseInvoice written{std::move(purchase), std::move(items), std::move(payment)};
  co_return written;
}

// The invoice is stored and queued by now, so a failed recalculation must not report the invoice as failed (the
// cashier would sell it again): it is logged and retried later, and with every later invoice.
QCoro::Task<> LocalRepository::recalculateBalancesAfterCommit(QStringList personIds) {
  for (const QString& id : std::as_const(m_balancesToRetry))
    if (!personIds.contains(id)) personIds << id;
  m_balancesToRetry.clear();
  QPointer<LocalRepository> self(this);
  for (const QString& id : personIds) {
    try {
      co_await recalculatePersonBalance(id);
    } catch (const std::exception& error) {
      if (!self) co_return;
      qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                        << "Balance recalculation after an invoice failed, retrying later:"
                                        << error.what();
      m_balancesToRetry.insert(id);
    }
    if (!self) co_return;
  }
  if (!m_balancesToRetry.isEmpty() && !m_balanceRetryPending) {
    m_balanceRetryPending = true;
    QTimer::singleShot(kBalanceRetryDelay, this, [this]() {
      m_balanceRetryPending = false;
      recalculateBalancesAfterCommit({});
    });
  }
}
